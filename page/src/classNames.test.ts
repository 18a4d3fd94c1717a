// @vitest-environment node
// Class names are global to the page: a class that two stylesheets define on its own mixes the
// looks of two screens wherever both are loaded. A screen refining another's class writes a
// compound selector (`.button.access-choice`) instead.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { expect, test } from "vitest";

const SRC = __dirname;

function stylesheets(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return stylesheets(path);
    return name.endsWith(".css") ? [path] : [];
  });
}

/** The classes a stylesheet defines on their own: `.name`, `.name:hover`, `.name::before`. */
function ownClasses(css: string): Set<string> {
  const found = new Set<string>();
  const rules = css.replace(/\/\*[\s\S]*?\*\//g, "").matchAll(/([^{}]+)\{/g);
  for (const [, selectors] of rules) {
    for (const selector of selectors.split(",")) {
      const lone = /^\.([\w-]+)(?::{1,2}[\w-]+(?:\([^)]*\))?)*$/.exec(selector.trim());
      if (lone) found.add(lone[1]);
    }
  }
  return found;
}

test("the lone-class rules are told apart from the compound and nested ones", () => {
  const css = ".a { } .b:hover, .c::before { } .d.e { } .f > .g { } /* .h { } */ @media (x) { .i { } }";
  expect([...ownClasses(css)].sort()).toEqual(["a", "b", "c", "i"]);
});

test("no class is defined on its own by two stylesheets", () => {
  const owners = new Map<string, string[]>();
  for (const file of stylesheets(SRC)) {
    for (const name of ownClasses(readFileSync(file, "utf8"))) {
      owners.set(name, [...(owners.get(name) ?? []), relative(SRC, file)]);
    }
  }
  const shared = [...owners].filter(([, files]) => files.length > 1).map(([name, files]) => `.${name}: ${files.join(", ")}`);
  expect(shared).toEqual([]);
});
