// How the preference window draws at its default size, in both languages: where the selects
// open and where their highlight band lies, and that each list or dialog scrolls in one area
// whose scroll bar has its own room beside the content.
import { test, assert, waitFor } from '../../../tests/e2e/harness.mjs';

const VIEWPORT = { width: 860, height: 620 };
const SIDEBAR = '[data-testid="preference-sidebar"]';
const settingsFile = (settings) => ({ files: { 'pet-settings.json': JSON.stringify({ settings }) } });

const TEXT = {
  'zh-CN': {
    cat: '猫咪设置', general: '通用设置', backpack: '背包列表', market: '市场', profile: '个人信息',
    selects: [['cat', '窗口尺寸'], ['cat', '不透明度'], ['general', '语言']],
    create: '创建小猫', shop: '充值 / 购买',
  },
  en: {
    cat: 'Cat', general: 'General', backpack: 'Backpack', market: 'Market', profile: 'Profile',
    selects: [['cat', 'Window size'], ['cat', 'Opacity'], ['general', 'Language']],
    create: 'Create cat', shop: 'Recharge / buy',
  },
};

async function windowFor(t, language) {
  // Enough market cats for two rows of cards.
  const maker = t.fixtures.users.maker.email;
  t.backend.seed({ cats: ['Walnut', 'Hazel', 'Pecan', 'Almond'].map((name) => ({ name, owner: maker, in_market: true })) });
  const { preference: page, shell } = await t.shellWindows({
    viewport: VIEWPORT,
    storage: { access_token: t.backend.login(t.fixtures.users.alice.email) },
    shell: { fixtures: settingsFile({ language }) },
  });
  await page.goto(t.url('/preference'));
  await page.locator(SIDEBAR).waitFor();
  return { page, shell };
}

const section = (page, name) => page.locator(SIDEBAR).getByRole('button', { name, exact: true }).click();

/** The open select: its field, its list, the row's label, the chosen entry's text and band. */
const selectGeometry = (page) =>
  page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const field = document.querySelector('[role="combobox"][aria-expanded="true"]');
    const list = document.querySelector('[role="listbox"]');
    const label = document.getElementById(field.getAttribute('aria-labelledby'));
    const chosen = list.querySelector('[role="option"][aria-selected="true"]');
    const band = chosen.querySelector('[aria-hidden="true"]');
    const range = document.createRange();
    range.selectNodeContents([...chosen.querySelectorAll('span')].find((s) => s.textContent.trim() !== ''));
    return { field: box(field), list: box(list), label: box(label), text: box(range), band: box(band) };
  });

/** Every scrolling element from `selector` up, and the room its scroll bar takes. */
const scrollers = (page, selector) =>
  page.evaluate((sel) => {
    const out = [];
    for (let el = document.querySelector(sel); el; el = el.parentElement) {
      const cs = getComputedStyle(el);
      if (/(auto|scroll)/.test(cs.overflowY) && el.scrollHeight > el.clientHeight + 1) {
        const r = el.getBoundingClientRect();
        const innerRight = r.left + el.clientLeft + el.clientWidth;
        let contentRight = -Infinity;
        for (const child of el.querySelectorAll('*')) {
          const c = child.getBoundingClientRect();
          if (c.width > 0 && c.height > 0 && c.bottom > r.top && c.top < r.bottom) contentRight = Math.max(contentRight, c.right);
        }
        out.push({
          what: el.getAttribute('data-testid') || el.tagName.toLowerCase(),
          barRoom: el.offsetWidth - el.clientWidth - el.clientLeft - (parseFloat(cs.borderRightWidth) || 0),
          innerRight,
          contentRight,
        });
      }
    }
    return out;
  }, selector);

test('the selects open over no label, the chosen band lies on its text, at 860 × 620', async (t) => {
  for (const language of ['zh-CN', 'en']) {
    const text = TEXT[language];
    const { page, shell } = await windowFor(t, language);
    if (shell.kind !== 'standin') return;
    for (const [where, name] of text.selects) {
      await section(page, text[where]);
      await page.getByRole('combobox', { name }).click();
      await page.getByRole('listbox').waitFor();
      await page.waitForTimeout(250); // the list fades in
      const g = await selectGeometry(page);
      const what = `${language} ${name}: ${JSON.stringify(g)}`;
      assert.ok(g.list.left >= g.field.left - 0.5, `the list starts no left of the field: ${what}`);
      assert.ok(g.list.right <= VIEWPORT.width && g.list.top >= 0 && g.list.bottom <= VIEWPORT.height, `inside the window: ${what}`);
      const overLabel = g.list.left < g.label.right && g.list.right > g.label.left && g.list.top < g.label.bottom && g.list.bottom > g.label.top;
      assert.ok(!overLabel, `the list leaves the row's label free: ${what}`);
      assert.ok(g.band.left <= g.text.left && g.band.right >= g.text.right, `the band spans the text: ${what}`);
      const bandMiddle = (g.band.top + g.band.bottom) / 2;
      const textMiddle = (g.text.top + g.text.bottom) / 2;
      assert.ok(Math.abs(bandMiddle - textMiddle) <= 1.5, `the band is centred on the text, not below it: ${what}`);
      assert.ok(g.band.top >= g.text.top && g.band.bottom <= g.text.bottom, `the band lies within the text's line: ${what}`);
      if (name === text.selects[0][1]) {
        await t.assertAccessible(page, { include: 'main', disable: ['color-contrast'] });
        await t.screenshot(page, `select-open-${language}`);
      }
      await page.keyboard.press('Escape');
      await page.getByRole('listbox').waitFor({ state: 'detached' });
    }
  }
}, { timeout: 120000 });

test('the backpack and market cards scroll in one area, the dialogs\' bars beside their content', async (t) => {
  for (const language of ['zh-CN', 'en']) {
    const text = TEXT[language];
    const { page, shell } = await windowFor(t, language);
    if (shell.kind !== 'standin') return;
    for (const where of ['backpack', 'market']) {
      await section(page, text[where]);
      await page.locator('[data-testid="cat-card"]').nth(5).waitFor();
      const found = await scrollers(page, '[data-testid="cat-card"]');
      const what = `${language} ${where}: ${JSON.stringify(found)}`;
      assert.deepEqual(found.map((s) => s.what), ['cat-list'], `one scrolling area, the card list: ${what}`);
      assert.ok(found[0].barRoom >= 6, `the list's bar has room of its own: ${what}`);
      assert.ok(found[0].contentRight <= found[0].innerRight + 0.5, `no card under the bar: ${what}`);
      // The picture button's name is the Part's "形象图片", its badge a count: a known mismatch.
      await t.assertAccessible(page, { include: 'main', disable: ['color-contrast', 'label-content-name-mismatch'] });
      await t.screenshot(page, `${where}-${language}`);
    }

    // The create-cat dialog, then the shop.
    await section(page, text.backpack);
    await page.getByRole('button', { name: text.create, exact: true }).click();
    const create = page.getByRole('dialog');
    await create.waitFor();
    await page.waitForTimeout(400); // the dialog zooms in
    const inCreate = await scrollers(page, '[role="dialog"] input[type="radio"]');
    assert.equal(inCreate.length, 1, `${language} create: one scrolling area: ${JSON.stringify(inCreate)}`);
    for (const s of inCreate) {
      assert.ok(s.barRoom >= 6 && s.contentRight <= s.innerRight + 0.5, `${language} create: bar beside the content: ${JSON.stringify(s)}`);
    }
    await t.assertAccessible(page, { include: '[role="dialog"]', disable: ['color-contrast'] });
    await t.screenshot(page, `create-cat-${language}`);
    await page.keyboard.press('Escape');
    await create.waitFor({ state: 'detached' });

    await section(page, text.profile);
    await page.getByRole('button', { name: text.shop }).click();
    const shop = page.getByRole('dialog');
    await shop.waitFor();
    await page.waitForTimeout(400);
    const inShop = await scrollers(page, '[role="dialog"] button:last-of-type');
    for (const s of inShop) {
      assert.ok(s.barRoom >= 6 && s.contentRight <= s.innerRight + 0.5, `${language} shop: bar beside the content: ${JSON.stringify(s)}`);
    }
    assert.ok(inShop.length <= 1, `${language} shop: one scrolling area at most: ${JSON.stringify(inShop)}`);
    await t.assertAccessible(page, { include: '[role="dialog"]', disable: ['color-contrast'] });
    await t.screenshot(page, `shop-${language}`);
    await page.keyboard.press('Escape');
  }
}, { timeout: 180000 });
