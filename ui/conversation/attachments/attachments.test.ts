import { describe, expect, it } from "vitest";
import { checkFile, MB } from "./attachmentRules.ts";
import { chooseFile, type AttachmentSlot } from "./attachmentChoice.ts";
import {
  DOCUMENT_UNREADABLE,
  processAttachmentFile,
} from "./processAttachmentFile.ts";
import {
  encodeBase64Bytes,
  jsonBodyWithBase64,
  readBase64Blob,
  readFileBase64,
} from "./readFileBase64.ts";
import type { PendingAttachment } from "../send/types.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";

/** A file of `size` bytes without allocating it (only its size is read). */
const sized = (name: string, type: string, size: number) =>
  ({ name, type, size }) as const;

describe("file checks", () => {
  it.each([
    [sized("photo.jpg", "image/jpeg", 12 * MB), "under 10 MB"],
    [sized("song.mp3", "audio/mpeg", 26 * MB), "under 25 MB"],
    [sized("book.pdf", "application/pdf", 21 * MB), "under 20 MB"],
    [sized("bundle.zip", "application/zip", 10), "Unsupported file format"],
    [sized("tool.exe", "", 10), "Unsupported file format"],
  ])("%o is refused (%s)", (file, words) => {
    const check = checkFile(file);
    expect(check.ok).toBe(false);
    if (!check.ok) expect(check.message).toContain(words);
  });

  it.each([
    [sized("book.pdf", "application/pdf", 12 * MB), "document"],
    [sized("NOTES.MD", "", 10), "document"],
    [sized("talk.M4A", "", 25 * MB), "audio"],
    [sized("report.docx", "", 10), "document"],
    [sized("drawing.svg", "", 10 * MB), "image"],
    [sized("data", "text/csv", 10), "document"],
  ])("%o is accepted as %s", (file, type) => {
    expect(checkFile(file)).toEqual({ ok: true, type });
  });
});

describe("base64 in slices", () => {
  it("joins into the file's base64 whatever the slice boundaries", async () => {
    const bytes = Uint8Array.from({ length: 11 }, (_, i) => i * 23 + 200);
    for (let length = 0; length <= bytes.length; length += 1) {
      const blob = new Blob([bytes.subarray(0, length)]);
      const expected = Buffer.from(bytes.subarray(0, length)).toString(
        "base64",
      );
      for (const slice of [3, 6, 9]) {
        expect(await (await readBase64Blob(blob, slice)).text()).toBe(expected);
      }
    }
  });

  it("encodes every byte value as the platform does", async () => {
    const all = Uint8Array.from(
      { length: 256 * 3 + 1 },
      (_, i) => (i * 97) % 256,
    );
    const expected = Buffer.from(all).toString("base64");
    expect(new TextDecoder().decode(encodeBase64Bytes(all))).toBe(expected);
    expect(
      (await readFileBase64(new Blob([all], { type: "image/png" }))).dataUrl,
    ).toBe(`data:image/png;base64,${expected}`);
  });

  it("builds a JSON body around the pieces", async () => {
    const body = jsonBodyWithBase64("fileBase64", new Blob(["QUJD", "REVG"]), {
      mimeType: 'a"b',
      fileName: "x.pdf",
    });
    expect(JSON.parse(await body.text())).toEqual({
      fileBase64: "QUJDREVG",
      mimeType: 'a"b',
      fileName: "x.pdf",
    });
  });
});

interface Call {
  path: string;
  body: Record<string, unknown>;
}

/** The API service's answers, recorded per request. */
function service(answer: (path: string) => Response) {
  const calls: Call[] = [];
  return {
    calls,
    apiFetch: async (path: string, init: RequestInit) => {
      calls.push({
        path,
        body: JSON.parse(await (init.body as Blob).text()) as Record<
          string,
          unknown
        >,
      });
      return answer(path);
    },
  };
}
const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status });

describe("processAttachmentFile", () => {
  it("reads text documents in the window and fails on a blank one without a request", async () => {
    const api = service(() => json(200, {}));
    await expect(
      processAttachmentFile(new File(["  \n "], "empty.md"), "document", api),
    ).rejects.toThrow(DOCUMENT_UNREADABLE);
    expect(
      await processAttachmentFile(
        new File(["  # Notes\n"], "n.md"),
        "document",
        api,
      ),
    ).toEqual({ extractedText: "# Notes" });
    expect(api.calls).toEqual([]);
  });

  it("sends audio without a type as audio/mp3, with its base64", async () => {
    const api = service(() => json(200, { transcript: "hello there" }));
    const file = new File([new Uint8Array([1, 2, 3, 4])], "memo");
    expect(await processAttachmentFile(file, "audio", api)).toEqual({
      transcript: "hello there",
    });
    expect(api.calls).toEqual([
      {
        path: "/api/transcribe",
        body: {
          audioBase64: "AQIDBA==",
          mimeType: "audio/mp3",
          fileName: "memo",
        },
      },
    ]);
  });

  it.each([
    ["audio", json(500, { error: "Quota gone" }), "Quota gone"],
    ["audio", new Response("<html>", { status: 502 }), "Server status 502"],
    ["audio", json(200, {}), "Empty transcript returned."],
    ["document", json(422, {}), DOCUMENT_UNREADABLE],
    ["document", json(200, { text: "" }), DOCUMENT_UNREADABLE],
    ["document", json(500, { error: "PDF broke" }), "PDF broke"],
  ] as const)("%s answered %o fails with %s", async (type, answer, message) => {
    const api = service(() => answer);
    const file = new File(["%PDF"], type === "audio" ? "a.wav" : "a.pdf");
    await expect(processAttachmentFile(file, type, api)).rejects.toThrow(
      message,
    );
  });

  it("sends documents to the reader with their type and name", async () => {
    const api = service(() => json(200, { text: "Page text" }));
    const file = new File(["%PDF-1.4"], "r.pdf", { type: "application/pdf" });
    expect(await processAttachmentFile(file, "document", api)).toEqual({
      extractedText: "Page text",
    });
    expect(api.calls[0]).toEqual({
      path: "/api/extract-document",
      body: {
        fileBase64: Buffer.from("%PDF-1.4").toString("base64"),
        mimeType: "application/pdf",
        fileName: "r.pdf",
      },
    });
  });
});

function slot() {
  let now: PendingAttachment | null = null;
  const seen: (PendingAttachment | null)[] = [];
  const s: AttachmentSlot = {
    current: () => now,
    set: (next) => {
      now = next;
      seen.push(next);
    },
  };
  return { s, seen, now: () => now };
}

/** Processing that finishes when the test says so. */
function controlledProcessing() {
  const waiting = new Map<string, (result: unknown) => void>();
  return {
    process: (file: File) =>
      new Promise<{ transcript: string }>((resolve, reject) =>
        waiting.set(file.name, (r) =>
          r instanceof Error ? reject(r) : resolve(r as { transcript: string }),
        ),
      ),
    finish: (name: string, result: unknown) => waiting.get(name)!(result),
  };
}

describe("a chosen file", () => {
  const deps = (process: (file: File) => Promise<never> | Promise<unknown>) => {
    const shown: NoticeInput[] = [];
    return {
      shown,
      deps: {
        process: process as never,
        notify: (n: NoticeInput) => void shown.push(n),
        previewUrl: (f: File) => `blob:${f.name}`,
      },
    };
  };

  it("drops the result of a file replaced while it was processed", async () => {
    const work = controlledProcessing();
    const { deps: d } = deps(work.process);
    const target = slot();
    const first = chooseFile(new File(["a"], "one.mp3"), target.s, d);
    expect(target.now()).toMatchObject({ name: "one.mp3", processing: true });
    const second = chooseFile(new File(["b"], "two.mp3"), target.s, d);
    work.finish("two.mp3", { transcript: "second" });
    await second;
    work.finish("one.mp3", { transcript: "first" });
    await first;
    expect(target.now()).toMatchObject({
      name: "two.mp3",
      transcript: "second",
      processing: false,
    });
  });

  it("keeps a failed file without text and says why", async () => {
    const work = controlledProcessing();
    const { deps: d, shown } = deps(work.process);
    const target = slot();
    const done = chooseFile(new File(["a"], "x.pdf"), target.s, d);
    work.finish("x.pdf", new Error("The document couldn't be read."));
    await done;
    expect(target.now()).toMatchObject({ name: "x.pdf", processing: false });
    expect(target.now()?.extractedText).toBeUndefined();
    expect(shown).toEqual([
      { kind: "error", text: "The document couldn't be read.", icon: "⚠️" },
    ]);
  });

  it("refuses a file before it becomes pending", async () => {
    const { deps: d, shown } = deps(() => Promise.resolve({}));
    const target = slot();
    await chooseFile(new File(["z"], "a.zip"), target.s, d);
    expect(target.seen).toEqual([]);
    expect(shown[0]?.text).toMatch(/^Unsupported file format/);
  });
});
