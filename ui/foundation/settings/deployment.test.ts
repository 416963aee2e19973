import { describe, expect, it } from "vitest";
import {
  LOCAL_SERVER_ORIGIN,
  hostedApiOrigin,
  isAdministrator,
  normaliseOrigin,
  publicWebOrigin,
  readDeploymentSettings,
} from "./deployment";

describe("readDeploymentSettings", () => {
  it("works with no configuration at all", () => {
    const settings = readDeploymentSettings({});
    expect(settings.hostedApiOrigin).toBe("");
    expect(settings.administratorEmails).toEqual([]);
    expect(settings.cloud.measurementId).toBe("");
    expect(settings.outside.gsiClientUrl).toMatch(/^https:\/\//);
  });

  it("reads and tidies configured values", () => {
    const settings = readDeploymentSettings({
      VITE_HOSTED_API_ORIGIN: " https://api.example.test/ ",
      VITE_PUBLIC_WEB_ORIGIN: "https://www.example.test",
      VITE_ADMIN_EMAILS: "Root@Example.test, ,ops@example.test",
      VITE_CLOUD_PROJECT_ID: "other",
    });
    expect(settings.hostedApiOrigin).toBe("https://api.example.test");
    expect(settings.publicWebOrigin).toBe("https://www.example.test");
    expect(settings.administratorEmails).toEqual([
      "root@example.test",
      "ops@example.test",
    ]);
    expect(settings.cloud.projectId).toBe("other");
    expect(isAdministrator(settings, " ROOT@example.test")).toBe(true);
    expect(isAdministrator(settings, "guest@example.test")).toBe(false);
    expect(isAdministrator(settings, null)).toBe(false);
  });
});

describe("normaliseOrigin", () => {
  it.each([
    ["https://a.test///", "https://a.test"],
    ["http://localhost:3000", "http://localhost:3000"],
    ["https://a.test/path", ""],
    ["glimmet://localhost", ""],
    ["null", ""],
    ["Glimmetden", ""],
  ])("%s → %j", (input, expected) => {
    expect(normaliseOrigin(input)).toBe(expected);
  });
});

describe("hostedApiOrigin", () => {
  const none = readDeploymentSettings({});
  const configured = readDeploymentSettings({
    VITE_HOSTED_API_ORIGIN: "https://api.example.test",
  });
  it.each([
    [
      "configured wins",
      configured,
      { origin: "http://127.0.0.1:9", desktopApiOrigin: "http://x:1" },
      "https://api.example.test",
    ],
    [
      "desktop announcement",
      none,
      {
        origin: "glimmet://localhost",
        desktopApiOrigin: "http://localhost:4000",
      },
      "http://localhost:4000",
    ],
    [
      "page's own web origin",
      none,
      { origin: "http://127.0.0.1:3456" },
      "http://127.0.0.1:3456",
    ],
    ["non-web page", none, { origin: "null" }, LOCAL_SERVER_ORIGIN],
  ])("%s", (_label, settings, page, expected) => {
    expect(hostedApiOrigin(settings, page)).toBe(expected);
  });

  it("builds the public web origin the same way", () => {
    expect(
      publicWebOrigin(none, {
        origin: "glimmet://localhost",
        desktopApiOrigin: "http://localhost:4000",
      }),
    ).toBe("http://localhost:4000");
    expect(publicWebOrigin(none, { origin: "https://den.test" })).toBe(
      "https://den.test",
    );
  });
});
