// What a page must never draw from a malformed server answer: a value turned into text as it came.
import { assert } from './harness.mjs';

const junk = /\[object|NaN|undefined|Infinity/;

/**
 * Fails when the page's text, or a text attribute of its elements (a picture's address or
 * alternative text, a label), shows "[object", "NaN", "undefined" or "Infinity".
 */
export async function assertNoJunk(page, what) {
  const found = await page.evaluate((source) => {
    const pattern = new RegExp(source);
    const hits = [];
    if (pattern.test(document.body.innerText)) hits.push(`text: ${document.body.innerText.match(new RegExp(`.{0,40}(${source}).{0,40}`))?.[0]}`);
    for (const el of document.querySelectorAll('*')) {
      for (const name of ['src', 'alt', 'title', 'aria-label', 'placeholder', 'href', 'value']) {
        const value = el.getAttribute(name);
        if (value !== null && pattern.test(value)) hits.push(`<${el.localName} ${name}="${value}">`);
      }
    }
    return hits;
  }, junk.source);
  assert.deepEqual(found, [], `${what}: a malformed value drawn as text`);
}
