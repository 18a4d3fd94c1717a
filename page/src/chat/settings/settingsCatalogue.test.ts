import { describe, expect, test } from "vitest";
import { Star } from "lucide-react";
import { allSections, registerSettingsSection, settingsEnvironment, sideColumnMarks, visibleSections } from "./settingsCatalogue";

const ids = (env: ReturnType<typeof settingsEnvironment>) => visibleSections(allSections({}), env).map((s) => s.id);

describe("the settings catalogue", () => {
  test.each([
    [
      "Linux with the desktop host",
      settingsEnvironment(true, "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"),
      ["account", "devices", "notifications", "appearance", "extensions", "general", "about"],
    ],
    ["a plain browser", settingsEnvironment(false, "Mozilla/5.0 (Windows NT 10.0)"), ["account", "devices", "notifications", "appearance", "extensions", "general", "about"]],
    [
      "the desktop host on Windows",
      settingsEnvironment(true, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)"),
      ["account", "devices", "privacy", "notifications", "appearance", "extensions", "general", "experimental", "about"],
    ],
  ])("%s", (_name, env, expected) => {
    expect(ids(env)).toEqual(expected);
  });

  test("group names above each group's first section, a separator before About", () => {
    const shown = visibleSections(allSections({}), settingsEnvironment(true, "Linux"));
    expect(sideColumnMarks(shown)).toEqual(["group", null, "group", null, null, null, "separator"]);
  });

  test("another screen's section goes after the one it names and can be taken away", () => {
    const remove = registerSettingsSection(
      { id: "server", title: "Server", description: "x", group: "App", icon: Star, visible: () => true, Content: null },
      "general",
    );
    const env = settingsEnvironment(true, "Linux");
    expect(ids(env)).toEqual(["account", "devices", "notifications", "appearance", "extensions", "general", "server", "about"]);
    remove();
    expect(ids(env)).not.toContain("server");
  });
});
