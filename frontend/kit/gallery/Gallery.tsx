// Development-only page showing every kit piece, for checking the look by eye and for the
// screenshot script beside it. Not part of the program's routes or its build.
import { StrictMode, useState } from 'react';
import type { ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { declareKitFonts } from '../fonts';
import {
  Button,
  Card,
  Cursor,
  Divider,
  Icon,
  Image,
  Input,
  Loading,
  Modal,
  Radio,
  Select,
  Skeleton,
  Switch,
  Tag,
  Title,
  iconNames,
  namedColors,
} from '..';
import type { DividerType } from '..';

const catPicture =
  'data:image/svg+xml,' +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect width="100" height="100" fill="#fde4e8"/><circle cx="50" cy="58" r="28" fill="#f7cd67"/><path d="M26 44 L30 18 L46 34 Z M74 44 L70 18 L54 34 Z" fill="#f7cd67"/><circle cx="40" cy="56" r="4" fill="#5a3e2b"/><circle cx="60" cy="56" r="4" fill="#5a3e2b"/><path d="M44 68 Q50 73 56 68" stroke="#5a3e2b" stroke-width="3" fill="none"/></svg>',
  );

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section style={{ display: 'flex', gap: 12, alignItems: 'center', flexWrap: 'wrap', margin: '10px 0' }}>
      <strong style={{ width: 90, fontFamily: 'monospace', fontSize: 12, color: '#9f927d' }}>{label}</strong>
      {children}
    </section>
  );
}

const dividers: DividerType[] = [
  'line-brown',
  'line-teal',
  'line-white',
  'line-yellow',
  'wave-yellow',
  'dashed-brown',
  'dashed-teal',
  'dashed-white',
  'dashed-yellow',
];

function Gallery() {
  const params = new URLSearchParams(location.search);
  const [modalOpen, setModalOpen] = useState(params.has('modal'));
  const [style, setStyle] = useState<string | number>('sweet');
  const [lang, setLang] = useState<string>('zh-CN');
  const [on, setOn] = useState(true);
  const [text, setText] = useState('小猫咪');
  return (
    <Cursor>
      <div style={{ padding: 24, maxWidth: 1180 }}>
        <Row label="Title">
          <Title size="small">小标题</Title>
          <Title>设置</Title>
          <Title size="large" color="app-pink">
            我的猫咪
          </Title>
          <Title color="app-blue">Backpack</Title>
          <Title color="app-yellow">商店</Title>
        </Row>
        <Row label="Button">
          <Button>默认</Button>
          <Button type="primary">确定</Button>
          <Button type="dashed">虚线</Button>
          <Button type="text">文字</Button>
          <Button type="link">链接</Button>
          <Button type="primary" danger>
            删除
          </Button>
          <Button danger>危险</Button>
          <Button type="primary" loading>
            支付中
          </Button>
          <Button disabled>不可用</Button>
          <Button size="small" type="primary">
            小
          </Button>
          <Button size="large" type="primary" icon={<Icon name="icon-chat" size={20} />}>
            反馈
          </Button>
          <Button ghost type="primary">
            Ghost
          </Button>
        </Row>
        <Row label="Input">
          <div style={{ width: 220 }}>
            <Input placeholder="请输入名字" value={text} onChange={(e) => setText(e.target.value)} allowClear />
          </div>
          <div style={{ width: 180 }}>
            <Input size="small" placeholder="small" shadow />
          </div>
          <div style={{ width: 200 }}>
            <Input size="large" placeholder="large" shadow prefix="@" suffix="猫" />
          </div>
          <div style={{ width: 160 }}>
            <Input status="error" defaultValue="错误" />
          </div>
          <div style={{ width: 160 }}>
            <Input status="warning" defaultValue="警告" />
          </div>
          <div style={{ width: 160 }}>
            <Input disabled defaultValue="禁用" />
          </div>
        </Row>
        <Row label="Radio">
          <Radio
            value={style}
            onChange={setStyle}
            options={[
              { label: '甜美', value: 'sweet' },
              { label: '调皮', value: 'naughty', disabled: true },
              { label: '慵懒', value: 'lazy' },
            ]}
          />
          <Radio size="small" defaultValue={1} options={[{ label: 'A', value: 1 }, { label: 'B', value: 2 }]} />
          <Radio size="large" disabled defaultValue={2} options={[{ label: '大', value: 1 }, { label: '禁用组', value: 2 }]} />
        </Row>
        <Row label="Select">
          <Select
            aria-label="语言"
            value={lang}
            onChange={setLang}
            options={[
              { key: 'zh-CN', label: '简体中文' },
              { key: 'en', label: 'English' },
            ]}
          />
          <Select options={[{ key: 'a', label: '一' }]} />
          <Select disabled options={[]} />
        </Row>
        <Row label="Switch">
          <Switch checked={on} onChange={setOn} aria-label="开关" />
          <Switch defaultChecked={false} checkedChildren="开" unCheckedChildren="关" />
          <Switch size="small" defaultChecked />
          <Switch size="small" />
          <Switch loading defaultChecked />
          <Switch loading />
          <Switch disabled />
        </Row>
        <Row label="Tag">
          <Tag>默认</Tag>
          <Tag variant="solid">solid</Tag>
          <Tag variant="outlined">outlined</Tag>
          <Tag variant="dashed">dashed</Tag>
          {namedColors.slice(0, 6).map((c) => (
            <Tag key={c} color={c}>
              {c}
            </Tag>
          ))}
          <Tag color="app-teal" variant="solid" size="large" closable onClose={() => undefined}>
            可关闭
          </Tag>
          <Tag color="purple" variant="outlined" size="small" onClick={() => undefined}>
            可点击
          </Tag>
          <Tag color="app-red" variant="dashed" disabled closable>
            禁用
          </Tag>
        </Row>
        <Row label="Icon">
          {iconNames.map((n) => (
            <Icon key={n} name={n} size={44} bounce title={n} />
          ))}
        </Row>
        <Row label="Card">
          <Card style={{ width: 150 }}>默认卡片</Card>
          <Card type="dashed" hoverable style={{ width: 150 }}>
            虚线卡片
          </Card>
          <Card color="app-teal" style={{ width: 150 }}>
            app-teal
          </Card>
          <Card color="app-yellow" style={{ width: 150 }}>
            app-yellow
          </Card>
          <Card pattern="default" style={{ width: 150 }}>
            pattern default
          </Card>
          <Card pattern="app-pink" style={{ width: 150 }}>
            pattern app-pink
          </Card>
          <Card pattern="app-blue" hoverable style={{ width: 150 }}>
            pattern app-blue
          </Card>
        </Row>
        <Row label="Image">
          <Image src={catPicture} alt="猫" width={110} height={110} />
          <Image src={catPicture} alt="猫" width={110} height={110} color="app-pink" />
          <Image src={catPicture} alt="猫" width={110} height={110} color="default" />
          <Image src="data:image/png;base64,bm90IGEgcGljdHVyZQ==" width={140} height={110} />
        </Row>
        <Row label="Skeleton">
          <div style={{ width: 200 }}>
            <Skeleton />
            <Skeleton width="60%" />
          </div>
          <Skeleton variant="circle" />
          <Skeleton variant="rect" widthValue={140} heightValue={80} />
          <div style={{ width: 220 }}>
            <Skeleton variant="paragraph" rows={4} />
          </div>
        </Row>
        <Row label="Divider">
          <div style={{ width: 1000, display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 10 }}>
            {dividers.map((d) => (
              <div
                key={d}
                style={{ background: d.endsWith('white') ? '#19c8b9' : 'transparent', padding: 4, fontSize: 11, color: '#9f927d' }}
              >
                {d}
                <Divider type={d} />
              </div>
            ))}
          </div>
        </Row>
        <Row label="Loading">
          <div style={{ width: 320, height: 260 }}>
            <Loading />
          </div>
          <Button type="primary" onClick={() => setModalOpen(true)}>
            打开对话框
          </Button>
        </Row>
      </div>
      <Modal
        open={modalOpen}
        title="解锁撒娇动画"
        onClose={() => setModalOpen(false)}
        footer={
          <>
            <Button onClick={() => setModalOpen(false)}>取消</Button>
            <Button type="primary" onClick={() => setModalOpen(false)}>
              确定
            </Button>
          </>
        }
      >
        <p style={{ margin: 0 }}>需要 100 积分，选择一种风格：</p>
        <Radio
          value={style}
          onChange={setStyle}
          options={[
            { label: '甜美', value: 'sweet' },
            { label: '慵懒', value: 'lazy' },
          ]}
        />
      </Modal>
    </Cursor>
  );
}

declareKitFonts();
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Gallery />
  </StrictMode>,
);
