import { beforeEach, expect, test } from "vitest";
import { clearLocalKeys } from "./clearLocal.ts";

beforeEach(() => localStorage.clear());

test("every key goes except those kept, whatever their prefix", () => {
  for (const key of [
    "glimmet_den_cloud_session",
    "glimmet_den_pending_feedback",
    "glimmet_den_theme",
    "glimmet_weather_cache",
    "other",
  ])
    localStorage.setItem(key, "x");
  const removed = clearLocalKeys([
    "glimmet_den_cloud_session",
    "glimmet_den_pending_feedback",
  ]);
  expect(removed.sort()).toEqual([
    "glimmet_den_theme",
    "glimmet_weather_cache",
    "other",
  ]);
  expect(Object.keys(localStorage).sort()).toEqual([
    "glimmet_den_cloud_session",
    "glimmet_den_pending_feedback",
  ]);
});
