/**
 * A picture re-encoded as a JPEG under a byte budget, drawn on a canvas off
 * the page (smaller each round until it fits): what a stored message keeps.
 */

const LONGEST_SIDE = 2048;
const QUALITIES = [0.85, 0.72, 0.6, 0.45];
const ROUNDS = 5;

function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(blob);
  });
}

export async function shrinkImage(
  source: Blob,
  maxBytes: number,
): Promise<string | null> {
  if (
    typeof createImageBitmap !== "function" ||
    typeof OffscreenCanvas !== "function"
  )
    return null;
  const bitmap = await createImageBitmap(source);
  try {
    let scale = Math.min(
      1,
      LONGEST_SIDE / Math.max(bitmap.width, bitmap.height, 1),
    );
    for (let round = 0; round < ROUNDS; round += 1, scale *= 0.7) {
      const width = Math.max(1, Math.round(bitmap.width * scale));
      const height = Math.max(1, Math.round(bitmap.height * scale));
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext("2d");
      if (!context) return null;
      // JPEG has no transparency: transparent parts become white, not black.
      context.fillStyle = "#fff";
      context.fillRect(0, 0, width, height);
      context.drawImage(bitmap, 0, 0, width, height);
      for (const quality of QUALITIES) {
        const blob = await canvas.convertToBlob({
          type: "image/jpeg",
          quality,
        });
        if (blob.size <= maxBytes) return blobToDataUrl(blob);
      }
    }
    return null;
  } finally {
    bitmap.close();
  }
}
