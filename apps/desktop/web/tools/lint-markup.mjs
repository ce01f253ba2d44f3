// Text from outside the page is rendered only as text: the sources may not build
// markup from strings.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';

const forbidden = ['dangerouslySetInnerHTML', 'innerHTML', 'outerHTML', 'insertAdjacentHTML', 'document.write'];
const root = new URL('../src', import.meta.url).pathname;
const problems = [];

function walk(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else if (/\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name)) {
      readFileSync(path, 'utf8')
        .split('\n')
        .forEach((line, i) => {
          for (const word of forbidden) {
            if (line.includes(word)) problems.push(`${relative(root, path)}:${i + 1}: ${word}`);
          }
        });
    }
  }
}

walk(root);
if (problems.length) {
  console.error('Markup built from strings is not allowed:\n' + problems.join('\n'));
  process.exit(1);
}
