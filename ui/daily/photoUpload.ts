/**
 * An uploaded photo made small enough to keep on the device: at most 512
 * pixels on its longer side and 200 KB as a JPEG data address. Phone photos
 * are several megabytes; stored as they are, one of them fills the device
 * storage and every later edit is lost.
 */
export const MAX_PHOTO_SIDE = 512;
export const MAX_PHOTO_BYTES = 200 * 1024;
/** Larger files are refused before they are decoded at all. */
export const MAX_UPLOAD_BYTES = 25 * 1024 * 1024;

export type UploadResult =
  | { readonly ok: true; readonly dataUrl: string }
  | { readonly ok: false; readonly message: string };

/** Bytes a base64 data address stands for. */
export function dataUrlBytes(dataUrl: string): number {
  const comma = dataUrl.indexOf(",");
  const body = dataUrl.length - comma - 1;
  const padding = dataUrl.endsWith("==") ? 2 : dataUrl.endsWith("=") ? 1 : 0;
  return Math.floor((body * 3) / 4) - padding;
}

/** Width and height scaled down (never up) to fit `max` on the longer side. */
export function fittedSize(
  width: number,
  height: number,
  max = MAX_PHOTO_SIDE,
): { width: number; height: number } {
  const scale = Math.min(1, max / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

const QUALITIES = [0.85, 0.7, 0.55, 0.4];

export async function shrinkPhoto(file: File): Promise<UploadResult> {
  if (!file.type.startsWith("image/"))
    return { ok: false, message: "That file is not an image." };
  if (file.size > MAX_UPLOAD_BYTES)
    return {
      ok: false,
      message:
        "That photo is too large (over 25 MB). Please choose a smaller one.",
    };
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    return { ok: false, message: "That photo could not be read." };
  }
  const size = fittedSize(bitmap.width, bitmap.height);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (!context) {
    bitmap.close();
    return { ok: false, message: "That photo could not be read." };
  }
  // JPEG has no transparency: a white ground instead of black.
  context.fillStyle = "#fff";
  context.fillRect(0, 0, size.width, size.height);
  context.drawImage(bitmap, 0, 0, size.width, size.height);
  bitmap.close();
  for (const quality of QUALITIES) {
    const dataUrl = canvas.toDataURL("image/jpeg", quality);
    if (dataUrlBytes(dataUrl) <= MAX_PHOTO_BYTES) return { ok: true, dataUrl };
  }
  return {
    ok: false,
    message:
      "That photo is still over 200 KB after shrinking. Please choose a simpler one.",
  };
}
