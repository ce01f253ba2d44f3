import { defineConfig } from 'vitest/config';

// Drives Debian's chromium against the embedded page, served by the asset server
// (NORQUILL_ASSET_SERVER) with the real content security policy. One browser for the
// run; the files run side by side, each with its own asset server and contexts.
export default defineConfig({
  test: {
    include: ['tests/browser/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['tests/browser/global-browser.ts'],
    testTimeout: 30000,
    hookTimeout: 60000,
    expect: { poll: { timeout: 10000 } },
    maxWorkers: 2,
  },
});
