// What an administrator reaches, in Chromium against the real API service
// and its cloud, with a UI built for a deployment that names two
// administrators: the diagnostics tab (the lab feed, its log and the
// diagnostic run), and the language chooser, after which the workspace, the
// identity card, a tool card, a companion and the sign-in screen speak the
// chosen language.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";

import {
  buildUiWith,
  root,
  scriptProvider,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
} from "./support/index.mjs";

const ADMIN = `admin-${Date.now()}@example.test`;
const ADMIN_JA = `admin-ja-${Date.now()}@example.test`;
const builtUi = path.join(root, "build/e2e-admin-ui");

const running = servicePerFile(async () => {
  await buildUiWith(builtUi, { VITE_ADMIN_EMAILS: `${ADMIN},${ADMIN_JA}` });
  return startSite({ providers: true, env: { STATIC_DIR: builtUi } });
});

/** A page of its own where the administrator `email` has signed up. */
async function signedUpAdministrator(name, email) {
  const opened = await sitePage(running.browser, running.service, {
    viewport: { width: 1280, height: 900 },
  });
  try {
    await signUpThroughForm(opened.page, running.service.url, {
      name,
      email,
      password: "secret-pass-1",
    });
  } catch (error) {
    await opened.close();
    throw error;
  }
  return opened;
}

test("an administrator runs the diagnostics and sees the failing provider", async () => {
  const { page, close } = await signedUpAdministrator("Root", ADMIN);
  try {
    await scriptProvider(running.service.controlUrl, "xai", 500, {
      error: { message: "upstream exploded" },
    });
    const input = page.getByLabel("Message");
    await input.fill("status check");
    await input.press("Enter");
    await page.getByRole("button", { name: "Share Box" }).waitFor();

    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("tab", { name: "System & Lab Diagnostics" }).click();
    const health = page.getByRole("region", {
      name: "Service Connectivity Logs",
    });
    await health
      .locator('tr[data-status="down"]', { hasText: "Grok" })
      .waitFor({ timeout: 30_000 });

    const feed = page.getByRole("region", { name: "Security & Lab Feed" });
    const log = feed.getByRole("list", { name: "System log" });
    await log.getByText("Kernel initialized: GlimmetOS v0.42.0").waitFor();
    await feed.getByRole("button", { name: "Run Diagnostics" }).click();
    await log.getByText("Diagnostic sequence complete.").waitFor();
    await log.getByText(/Firestore: ONLINE \[Latency: \d+ms\]$/).waitFor();
    await page.getByText("System diagnostic complete!").waitFor();

    // The override raises the level to 5 and the alarm sounds.
    await feed.getByRole("button", { name: "Diagnostic Override" }).click();
    await feed
      .getByRole("group", { name: "Diagnostic Override" })
      .getByRole("button", { name: "5" })
      .click();
    await page.getByText("SYSTEM ATTENTION NEEDED!").waitFor();
    await log.getByText("INTERNAL: Problem Level manually set to 5").waitFor();
    assert.equal(
      await feed
        .getByRole("meter", { name: "Problem level" })
        .getAttribute("aria-valuenow"),
      "5",
    );
    await feed.getByRole("button", { name: "Wipe Internal Feed" }).click();
    await log.getByText("Lab signal is quiet...").waitFor();
  } finally {
    await close();
  }
});

test("an administrator switches to Japanese and the workspace, the identity card, a tool card, a companion and the sign-in screen follow", async () => {
  const { page, close } = await signedUpAdministrator("Kana", ADMIN_JA);
  try {
    await page.getByRole("button", { name: "Settings" }).click();
    await page
      .getByRole("tab", { name: "Terrarium Language Protocol" })
      .click();
    await page.getByRole("button", { name: /Japanese/ }).click();
    // The habitat installs, then every text changes.
    const settings = page.getByRole("dialog", { name: "設定" });
    await settings.waitFor({ timeout: 30_000 });
    assert.equal(await page.locator("html").getAttribute("lang"), "ja");
    await settings.getByRole("button", { name: "戻る" }).click();

    await page.getByRole("textbox", { name: "メッセージ" }).waitFor();
    await page.getByRole("button", { name: /IDを表示/ }).click();
    const card = page.getByRole("dialog", { name: "IDカード" });
    await card.getByText("生年月日").waitFor();
    await card.getByText(/^\d+ 歳$/).waitFor();
    await card.getByRole("button", { name: "IDカードを閉じる" }).click();
    await card.waitFor({ state: "detached" });

    // A companion (the sanctuary shows while no conversation is open): the
    // adoption button, the companion's label and its hover card.
    await page.getByRole("button", { name: "カオスモード" }).click();
    await page
      .getByRole("heading", { name: "Glimmet サンクチュアリ" })
      .waitFor();
    await page.getByLabel("ペットの名前").fill("Mochi");
    const adoptCat = page.locator('[data-adopt="cat"]');
    assert.match(await adoptCat.innerText(), /ネコ/);
    await adoptCat.click();
    const mochi = page.locator("[data-companion]").first();
    const body = mochi.getByRole("button", { name: "ネコのMochi" });
    await body.focus();
    await mochi.getByRole("button", { name: "なでる", exact: true }).waitFor();
    await page.getByRole("region", { name: "相棒たち" }).waitFor();
    await page.getByRole("button", { name: "ホーム" }).click();

    // A tool card: its frame and its body.
    const field = page.getByRole("textbox", { name: "メッセージ" });
    await field.waitFor();
    await field.fill("calc 2+2*3");
    await field.press("Enter");
    const sum = page.locator('[data-smart-card="Calculator"]').last();
    await sum.getByRole("heading", { name: "Glimmet 数学ソルバー" }).waitFor();
    await sum.getByText("計算結果").waitFor();
    await sum.getByRole("button", { name: "途中式を表示" }).click();
    await sum.getByRole("region", { name: "途中式" }).waitFor();

    await page.getByRole("button", { name: "設定" }).click();
    await page
      .getByRole("button", { name: "スウォームからサインアウト" })
      .click();
    await page
      .getByRole("heading", { level: 1, name: "スウォームに参加しよう" })
      .waitFor();
    await page
      .getByRole("button", { name: "ペットをお持ちですか？ログイン" })
      .click();
    await page
      .getByRole("heading", { level: 1, name: "ボックスに入る" })
      .waitFor();
    await page.getByLabel("メールアドレス").waitFor();
    await page
      .getByRole("button", { name: "パスワードをお忘れですか？" })
      .click();
    await page.getByRole("region", { name: "パスワードをリセット" }).waitFor();
  } finally {
    await close();
  }
});
