import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// One page: index.html, one script, one style sheet and the font files, all under
// /assets/ with content-derived names. Nothing is inlined, so the page needs no
// inline script or style and no data address beyond what the policy allows.
export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    sourcemap: false,
    rollupOptions: {
      output: {
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
});
