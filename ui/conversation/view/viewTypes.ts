/**
 * What the view reads from a message. The store's message records carry
 * these fields (and more); the view depends on this shape only.
 */
export interface ShownAttachment {
  readonly type: string;
  readonly name?: string;
  readonly size?: number;
  readonly previewUrl?: string;
  readonly transcript?: string;
  readonly extractedText?: string;
}

export interface ShownErrorInfo {
  readonly type?: string;
  readonly message?: string;
  readonly advice?: string;
}

export interface ShownMessage {
  readonly id: string;
  readonly role: string;
  readonly content: string;
  readonly persona?: string;
  readonly status?: string;
  readonly attachment?: ShownAttachment;
  readonly errorInfo?: ShownErrorInfo | null;
}
