/**
 * The one preview player of the window: whichever card starts a preview
 * takes the player, and the preview playing before stops. A card reads the
 * player's state only while it owns it.
 */

export type PreviewProblem = "unavailable" | "refused";

export interface PreviewState {
  /** The card (and track) the player belongs to, or null. */
  readonly owner: string | null;
  readonly playing: boolean;
  /** 0 to 1 through the preview. */
  readonly progress: number;
  readonly problem: PreviewProblem | null;
}

export interface AudioLike {
  src: string;
  currentTime: number;
  readonly duration: number;
  readonly paused: boolean;
  play(): Promise<void>;
  pause(): void;
  addEventListener(type: string, listener: () => void): void;
}

export interface PreviewPlayer {
  get(): PreviewState;
  subscribe(listener: () => void): () => void;
  play(owner: string, url: string): Promise<void>;
  pause(owner: string): void;
  seek(owner: string, fraction: number): void;
  /** Stops the owner's preview and gives the player up. */
  release(owner: string): void;
  /** Marks a preview as missing without touching the player. */
  unavailable(owner: string): void;
}

const IDLE: PreviewState = {
  owner: null,
  playing: false,
  progress: 0,
  problem: null,
};

export function createPreviewPlayer(
  makeAudio: () => AudioLike = () => new Audio(),
): PreviewPlayer {
  let audio: AudioLike | undefined;
  let state: PreviewState = IDLE;
  const listeners = new Set<() => void>();
  const set = (next: Partial<PreviewState>) => {
    state = { ...state, ...next };
    listeners.forEach((listener) => listener());
  };

  const element = (): AudioLike => {
    if (audio) return audio;
    const made = makeAudio();
    const progress = () =>
      made.duration > 0 && Number.isFinite(made.duration)
        ? Math.min(1, made.currentTime / made.duration)
        : 0;
    made.addEventListener("timeupdate", () => set({ progress: progress() }));
    made.addEventListener("playing", () => set({ playing: true }));
    made.addEventListener("pause", () => set({ playing: false }));
    made.addEventListener("ended", () => set({ playing: false, progress: 1 }));
    made.addEventListener("error", () => {
      if (state.owner !== null) set({ playing: false, problem: "unavailable" });
    });
    audio = made;
    return made;
  };

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async play(owner, url) {
      const player = element();
      if (state.owner !== owner || player.src !== url) {
        player.pause();
        player.src = url;
        set({ owner, playing: false, progress: 0, problem: null });
      } else set({ problem: null });
      try {
        await player.play();
      } catch (error) {
        if (state.owner !== owner) return;
        const refused =
          error instanceof DOMException && error.name === "NotAllowedError";
        set({ playing: false, problem: refused ? "refused" : "unavailable" });
      }
    },
    pause(owner) {
      if (state.owner === owner) audio?.pause();
    },
    seek(owner, fraction) {
      if (state.owner !== owner || !audio || !(audio.duration > 0)) return;
      audio.currentTime = Math.max(0, Math.min(1, fraction)) * audio.duration;
      set({ progress: audio.currentTime / audio.duration });
    },
    release(owner) {
      if (state.owner !== owner) return;
      audio?.pause();
      set(IDLE);
    },
    unavailable(owner) {
      if (state.owner !== null && state.owner !== owner) {
        audio?.pause();
      }
      set({ ...IDLE, owner, problem: "unavailable" });
    },
  };
}

/** The window's player, shared by every music card. */
export const previewPlayer = createPreviewPlayer();
