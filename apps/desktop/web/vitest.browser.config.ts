import { defineConfig } from 'vitest/config';

// Drives Debian's chromium against the embedded page, served by the asset server
// (NORQUILL_ASSET_SERVER) with the real content security policy.
export default defineConfig({
  test: {
    include: ['tests/browser/**/*.test.ts'],
    environment: 'node',
    testTimeout: 30000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
