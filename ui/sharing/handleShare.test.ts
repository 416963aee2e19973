// Publishing a conversation against the real glimmet-cloud: the link only
// after a confirmed write, and clear errors instead of a link otherwise.
import { describe, expect, test, vi } from "vitest";
import { cloudPerFile } from "../foundation/cloud/testing/cloudPerFile.ts";
import { device } from "../foundation/cloud/testing/fixtures.ts";
import type { NoticeInput } from "../foundation/notices/notices.ts";
import {
  CHAT_UNAVAILABLE,
  LINK_COPIED,
  NOTHING_TO_SHARE,
  SHARE_FAILED,
  SHARE_OFFLINE,
  SHARE_TOO_LARGE,
  SHARE_UNCONFIRMED,
  createShareHandler,
  type BoxShareTargets,
  type OpenConversation,
  type ShareDeps,
} from "./handleShare.ts";

const cloud = cloudPerFile();

interface Harness {
  readonly notices: NoticeInput[];
  readonly copied: string[];
  readonly closed: number[];
  readonly deps: ShareDeps;
}

function harness(
  overrides: Partial<ShareDeps> & { open?: Partial<OpenConversation> },
  client = cloud.keep(device(cloud.service.baseUrl).client()),
): Harness & { client: typeof client } {
  const notices: NoticeInput[] = [];
  const copied: string[] = [];
  const closed: number[] = [];
  const targets: BoxShareTargets = {
    copy: async (text) => void copied.push(text),
  };
  const deps: ShareDeps = {
    db: client.db,
    user: () => client.currentUser(),
    administrator: () => false,
    online: () => true,
    conversation: () => ({
      temporary: false,
      chatId: "chat-1",
      owned: true,
      title: "Beetles",
      messages: [
        { role: "user", content: "Tell me about beetles" },
        { role: "ai", persona: "flash", content: "**Shiny** ones." },
        { role: "ai", content: undefined },
      ],
      ...overrides.open,
    }),
    closeChat: () => void closed.push(1),
    linkBase: () => "http://den.example.test",
    targets: () => targets,
    notify: (notice) => void notices.push(notice),
    dismiss: () => {},
    newId: () => crypto.randomUUID(),
    ...overrides,
  };
  return { notices, copied, closed, deps, client };
}

describe("handleShare", { timeout: 30_000 }, () => {
  test("publishes a copy anyone can read, then hands out its link", async () => {
    const h = harness({});
    const { user } = await h.client.auth.signUpWithEmail(
      `share-${crypto.randomUUID()}@example.test`,
      "secret-pass-1",
    );
    const link = await createShareHandler(h.deps)();
    expect(link).toMatch(
      /^http:\/\/den\.example\.test\/shared\/[0-9a-f-]{36}$/,
    );
    expect(h.copied).toEqual([link]);
    expect(h.notices.map((n) => n.text)).toContain(LINK_COPIED);

    const id = link!.split("/").at(-1)!;
    const stranger = cloud.keep(device(cloud.service.baseUrl).client());
    const shared = await stranger.db.getDoc(`publicShares/${id}`, "server");
    expect(shared.data()).toMatchObject({
      title: "Beetles",
      messages: [
        { role: "user", persona: null, content: "Tell me about beetles" },
        { role: "ai", persona: "flash", content: "**Shiny** ones." },
        { role: "ai", persona: null, content: "" },
      ],
    });
    const pointer = await h.client.db.getDoc(
      `users/${user.uid}/shares/${id}`,
      "server",
    );
    expect(pointer.exists()).toBe(true);
  });

  test.each([
    [
      "no conversation open outside Ghost mode does nothing",
      { chatId: null },
      [],
      0,
    ],
    [
      "a conversation of another account is refused and closed",
      { owned: false },
      [CHAT_UNAVAILABLE],
      1,
    ],
    ["an empty conversation", { messages: [] }, [NOTHING_TO_SHARE], 0],
  ] as const)("%s", async (_name, open, texts, closes) => {
    const h = harness({ open });
    await h.client.auth.signInAnonymously();
    expect(await createShareHandler(h.deps)()).toBeNull();
    expect(h.notices.map((n) => n.text)).toEqual(texts);
    expect(h.closed.length).toBe(closes);
    expect(h.copied).toEqual([]);
  });

  test("Ghost mode shares its messages under the detective title", async () => {
    const h = harness({
      open: { temporary: true, chatId: null, owned: false },
    });
    await h.client.auth.signInAnonymously();
    const link = await createShareHandler(h.deps)();
    const id = link!.split("/").at(-1)!;
    const shared = await h.client.db.getDoc(`publicShares/${id}`, "server");
    expect(shared.get("title")).toBe("Detective Mode Chat");
  });

  test.each([
    ["offline", { online: () => false }, SHARE_OFFLINE],
    [
      "over the document limit",
      {
        open: {
          messages: [{ role: "user", content: "🪲".repeat(300_000) }],
        },
      },
      SHARE_TOO_LARGE,
    ],
  ] as const)(
    "%s: a clear error, no link and nothing written",
    async (_name, overrides, reason) => {
      vi.spyOn(console, "error").mockImplementation(() => {});
      const ids: string[] = [];
      const h = harness({
        ...overrides,
        newId: () => {
          const id = crypto.randomUUID();
          ids.push(id);
          return id;
        },
      });
      await h.client.auth.signInAnonymously();
      expect(await createShareHandler(h.deps)()).toBeNull();
      expect(h.notices.at(-1)).toEqual({
        kind: "error",
        text: `${SHARE_FAILED} ${reason}`,
      });
      expect(h.copied).toEqual([]);
      for (const id of ids)
        expect(
          (await h.client.db.getDoc(`publicShares/${id}`, "server")).exists(),
        ).toBe(false);
    },
  );

  test("a write the service never confirms ends in an error, not a link", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const online = cloud.keep(device(cloud.service.baseUrl).client());
    await online.auth.signInAnonymously();
    // The same device, its service gone: the write waits in the queue.
    const h = harness(
      { timeoutMs: 300, user: () => online.currentUser() },
      cloud.keep(device("http://127.0.0.1:9/cloud").client()),
    );
    expect(await createShareHandler(h.deps)()).toBeNull();
    expect(h.notices.at(-1)?.text).toBe(`${SHARE_FAILED} ${SHARE_UNCONFIRMED}`);
    expect(h.copied).toEqual([]);
  });

  test("a cancelled share sheet is silent; a refused one falls back to copying", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const cancel = Object.assign(new Error("Share canceled"), {
      name: "AbortError",
    });
    const refused = Object.assign(
      new Error("Must be handling a user gesture"),
      {
        name: "NotAllowedError",
      },
    );
    for (const [failure, copies, texts] of [
      [cancel, 0, []],
      [refused, 1, [LINK_COPIED]],
    ] as const) {
      const copied: string[] = [];
      const h = harness({
        targets: () => ({
          systemShare: () => Promise.reject(failure),
          copy: async (text) => void copied.push(text),
        }),
      });
      await h.client.auth.signInAnonymously();
      await createShareHandler(h.deps)();
      expect(copied.length).toBe(copies);
      expect(
        h.notices.filter((n) => n.id !== "share-progress").map((n) => n.text),
      ).toEqual(texts);
    }
  });
});
