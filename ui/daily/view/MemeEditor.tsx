import { useEffect, useId, useState } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import { notices } from "../../foundation/notices/notices.ts";
import type { MemeRecord } from "../meme.ts";
import { safePhotoAddress } from "../photoAddress.ts";
import { shrinkPhoto } from "../photoUpload.ts";
import type { MemeStripActions } from "../useMemeStrip.ts";
import type { CaptionOverride } from "../meme.ts";

const PRESETS = [
  { label: "Dandelion 🌼", address: "/golden_dandelion_laser.jpg" },
  { label: "67 Shock ⚡", address: "/screaming_lightning_kid.jpg" },
  { label: "Smug😏", address: "/smug_dandelion.jpg" },
] as const;

const EFFECTS = [
  { key: "aura", field: "lightning" },
  { key: "lasers", field: "laserEyes" },
  { key: "fried", field: "deepFried" },
  { key: "shake", field: "shake" },
] as const;

const ADDRESS_HINT =
  "Use an http(s) photo address, a data:image address or one of our own /images.";

/** The day's editor: banner texts, the photo, the effects. */
export function MemeEditor({
  language,
  meme,
  shown,
  override,
  actions,
  onDone,
}: {
  language: string;
  /** The day's own meme (the placeholders). */
  meme: MemeRecord;
  /** The meme as shown, edits included. */
  shown: MemeRecord;
  override: CaptionOverride | undefined;
  actions: MemeStripActions;
  onDone: () => void;
}) {
  const t = translator(language);
  const id = useId();
  const [address, setAddress] = useState(
    override?.imageUrl?.startsWith("data:") ? "" : (override?.imageUrl ?? ""),
  );
  const [addressError, setAddressError] = useState(false);
  const [uploading, setUploading] = useState(false);
  useEffect(() => {
    setAddress(
      override?.imageUrl?.startsWith("data:") ? "" : (override?.imageUrl ?? ""),
    );
    setAddressError(false);
  }, [override?.imageUrl]);

  const typeAddress = (text: string) => {
    setAddress(text);
    if (text.trim() === "") {
      setAddressError(false);
      return;
    }
    const safe = safePhotoAddress(text);
    setAddressError(safe === undefined);
    if (safe !== undefined) actions.edit({ imageUrl: safe });
  };

  const upload = async (file: File | undefined) => {
    if (!file) return;
    setUploading(true);
    const result = await shrinkPhoto(file);
    setUploading(false);
    if (result.ok) actions.edit({ imageUrl: result.dataUrl });
    else
      notices.show({
        kind: "error",
        id: "daily-photo-upload",
        text: result.message,
      });
  };

  return (
    <section aria-label={t("meme_editor")} className="card space-y-4">
      <div className="grid gap-3 sm:grid-cols-2">
        <label
          className="space-y-1 text-sm font-semibold"
          htmlFor={`${id}-top`}
        >
          <span className="block">{t("top_banner_text")}</span>
          <input
            id={`${id}-top`}
            className="text-field w-full"
            value={override?.top ?? ""}
            placeholder={meme.topText}
            onChange={(e) => actions.edit({ top: e.target.value })}
          />
        </label>
        <label
          className="space-y-1 text-sm font-semibold"
          htmlFor={`${id}-bottom`}
        >
          <span className="block">{t("bottom_banner_text")}</span>
          <input
            id={`${id}-bottom`}
            className="text-field w-full"
            value={override?.bottom ?? ""}
            placeholder={meme.bottomText}
            onChange={(e) => actions.edit({ bottom: e.target.value })}
          />
        </label>
      </div>
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">
          {t("custom_photo_source")}
        </legend>
        <div className="flex flex-wrap items-center gap-2">
          <label className="btn-secondary cursor-pointer">
            {uploading ? "Shrinking photo…" : t("upload_file")}
            <input
              type="file"
              accept="image/*"
              className="sr-only"
              onChange={(e) => {
                void upload(e.target.files?.[0]);
                e.target.value = "";
              }}
            />
          </label>
          <input
            aria-label={t("meme_photo_address")}
            className="text-field min-w-0 flex-1"
            value={address}
            placeholder={t("meme_photo_placeholder")}
            aria-invalid={addressError}
            aria-describedby={addressError ? `${id}-address-error` : undefined}
            onChange={(e) => typeAddress(e.target.value)}
          />
          <button
            type="button"
            className="btn-secondary"
            disabled={override?.imageUrl === undefined}
            onClick={() => actions.edit({ imageUrl: undefined })}
          >
            Use default template photo
          </button>
        </div>
        {addressError ? (
          <p
            id={`${id}-address-error`}
            role="alert"
            className="text-sm text-red-600"
          >
            {ADDRESS_HINT}
          </p>
        ) : null}
      </fieldset>
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">
          {t("quick_epic_presets")}
        </legend>
        <div className="flex flex-wrap gap-2">
          {PRESETS.map((preset) => (
            <button
              key={preset.address}
              type="button"
              className="btn-secondary"
              aria-pressed={shown.imageUrl === preset.address}
              onClick={() => actions.edit({ imageUrl: preset.address })}
            >
              {preset.label}
            </button>
          ))}
        </div>
      </fieldset>
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">
          {t("aesthetic_fx_modifiers")}
        </legend>
        <div className="flex flex-wrap gap-2">
          {EFFECTS.map(({ key, field }) => (
            <button
              key={field}
              type="button"
              className="tab-button"
              aria-pressed={shown[field]}
              onClick={() => actions.edit({ [field]: !shown[field] })}
            >
              {t(key)}
            </button>
          ))}
        </div>
      </fieldset>
      <div className="flex flex-wrap justify-between gap-2">
        <button
          type="button"
          className="btn-secondary"
          onClick={actions.resetDay}
        >
          {t("reset_day")}
        </button>
        <button type="button" className="btn-primary" onClick={onDone}>
          {t("done_editing")}
        </button>
      </div>
    </section>
  );
}
