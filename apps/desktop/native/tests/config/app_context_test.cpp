// The application context: the configuration's JSON, the policy header, versions.

#include "talmora/desktop/config/app_context.hpp"

#include <gtest/gtest.h>

#include "talmora/desktop/config/content_policy.hpp"

namespace talmora::desktop::config {
namespace {

// Compares the complete text, so a changed value, default, field order or indentation fails here.
// Empty asset tables are enough because no part of this JSON lists assets.
TEST(AppContextTest, ConfigurationAsJson) {
  const auto context = generate_context(WebAssetTable({}, {}));
  const std::string json = base::write_json_pretty(configuration_json(context.config));
  // The raw string is closed and reopened around two macros, so the endpoint and the public key
  // follow the values of the build. The {{target}}, {{arch}} and {{current_version}} marks must
  // stay unexpanded in the configuration.
  const std::string expected = R"({
  "productName": "Norquill",
  "mainBinaryName": "Norquill",
  "version": "0.1.2",
  "identifier": "com.norquill.app",
  "app": {
    "windows": [
      {
        "label": "main",
        "url": "index.html",
        "create": true,
        "title": "Norquill",
        "width": 1100,
        "height": 720,
        "minWidth": 900,
        "minHeight": 600,
        "visible": false,
        "focus": false,
        "focusable": true,
        "resizable": true,
        "maximizable": true,
        "minimizable": true,
        "closable": true,
        "decorations": true,
        "shadow": true,
        "transparent": false,
        "fullscreen": false,
        "maximized": false,
        "alwaysOnTop": false,
        "alwaysOnBottom": false,
        "visibleOnAllWorkspaces": false,
        "skipTaskbar": false,
        "contentProtected": false,
        "dragDropEnabled": true,
        "zoomHotkeysEnabled": false,
        "browserExtensionsEnabled": false,
        "incognito": false
      }
    ],
    "security": {
      "csp": "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self'; connect-src ipc: http://ipc.localhost",
      "devCsp": null,
      "freezePrototype": false,
      "capabilities": []
    }
  },
  "build": {
    "devUrl": "http://localhost:1420/",
    "frontendDist": "../dist"
  },
  "bundle": {
    "icon": [
      "icons/32x32.png",
      "icons/128x128.png",
      "icons/128x128@2x.png",
      "icons/icon.icns",
      "icons/icon.ico"
    ],
    "windows": {
      "webviewInstallMode": {
        "type": "downloadBootstrapper",
        "silent": true
      }
    }
  },
  "plugins": {
    "updater": {
      "endpoints": [
        ")" TALMORA_SERVICE_API_BASE R"(updates/{{target}}/{{arch}}/{{current_version}}"
      ],
      "pubkey": ")" TALMORA_UPDATE_PUBLIC_KEY R"(",
      "windows": {
        "installMode": "passive"
      }
    }
  }
})";
  EXPECT_EQ(json, expected);
  // Counts the characters of the "csp" value above, so an edit to the policy has to change both
  // places.
  EXPECT_EQ(context.config.content_security_policy.size(), 130u);
  // window() returns a null pointer for a label that is not configured. The list above has just
  // "main", so "bubble" and "review" are not found.
  EXPECT_EQ(context.config.window("bubble"), nullptr);
  EXPECT_EQ(context.config.window("review"), nullptr);
  ASSERT_NE(context.config.window("main"), nullptr);
  EXPECT_EQ(context.package.name, "Norquill");
  // The version text "0.1.2" arrives here split into numbers, with empty pre-release and build
  // parts.
  EXPECT_EQ(context.package.version, (SemanticVersion{0, 1, 2, "", ""}));
  EXPECT_EQ(context.package.description.size(), 86u);
  EXPECT_EQ(context.package.crate_name, "talmora-desktop");
  // The context carries the resolved command table; build_command_access is expected to give the
  // same 94 entries in the command access tests.
  EXPECT_EQ(context.access.allowed.size(), 94u);
}

// The configured policy has no script-src, so scripts fall under default-src. Once a hash adds a
// script-src, browsers stop using default-src for scripts; without 'self' repeated there, the
// program's own script files would be blocked.
TEST(AppContextTest, PolicyHeaderKeepsSelfBesideTheScriptHash) {
  const WebAssetTable assets({}, {"'sha256-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA='"});
  EXPECT_EQ(content_security_policy_header(assets, "/index.html"),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self'; connect-src ipc: http://ipc.localhost; script-src 'self' "
            "'sha256-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA='");
}

// A refused text gives an empty optional, not a version of zeros.
TEST(AppContextTest, SemanticVersions) {
  struct Case {
    const char* text;
    std::optional<SemanticVersion> parsed;
  };
  // Exactly three numbers are required, without leading zeros or a sign, and a hyphen must be
  // followed by a pre-release. In "1.0.0-rc.1+build.5" the plus sign separates "rc.1" from
  // "build.5", and the dots inside those parts do not split them.
  const std::vector<Case> cases = {
      {"0.1.2", SemanticVersion{0, 1, 2, "", ""}},
      {"10.20.30", SemanticVersion{10, 20, 30, "", ""}},
      {"1.0.0-rc.1+build.5", SemanticVersion{1, 0, 0, "rc.1", "build.5"}},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},
      {"1.2.x", std::nullopt},
      {"1.2.3-", std::nullopt},
      {"", std::nullopt},
      {"-1.2.3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_semantic_version(c.text), c.parsed) << c.text;
}

}  // namespace
}  // namespace talmora::desktop::config
