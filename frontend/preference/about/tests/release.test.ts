import { describe, expect, it, vi } from 'vitest';
import { compiledVersion, copyText, downloadUrl, openDownloadUrl, releaseVersion } from '..';
import pkg from '../../../package.json';

describe('release answers', () => {
  it('compiles the package version in', () => {
    expect(compiledVersion).toBe(pkg.version);
  });
  it.each([
    [{ version: ' 0.7.0 ' }, '0.7.0'],
    [{ version: '   ' }, ''],
    [{ version: 7 }, ''],
    [{}, ''],
    [null, ''],
    ['0.7.0', ''],
  ])('%j has version %j', (release, version) => {
    expect(releaseVersion(release)).toBe(version);
  });
});

describe('download addresses', () => {
  it.each([
    [' https://x.test/a.exe ', 'https://x.test/a.exe'],
    ['http://x.test/a', 'http://x.test/a'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['/downloads/a.exe', null],
    ['', null],
    [42, null],
    [undefined, null],
  ])('%j → %j', (raw, url) => {
    expect(downloadUrl(raw)).toBe(url);
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    openDownloadUrl(raw);
    if (url === null) expect(open).not.toHaveBeenCalled();
    else expect(open).toHaveBeenCalledWith(url, '_blank', 'noopener,noreferrer');
    open.mockRestore();
  });
});

describe('copied text', () => {
  it('is two lines: name and version, then the product line', () => {
    expect(copyText({ name: 'PurrBox', version: '0.6.0' })).toBe('PurrBox v0.6.0\nPurrBox desktop pet');
  });
});
