/**
 * The three ways the calculator writes a number: the plain form (the
 * shortest decimal text, so "2.50" reads 2.5), the locale form with at most
 * N fraction digits, and the default locale form (at most 3).
 */
export interface NumberForms {
  plain(value: number): string;
  locale(value: number, maxFractionDigits: number): string;
  /** Grouped, at most 3 fraction digits. */
  standard(value: number): string;
}

export function numberForms(locale?: string): NumberForms {
  const formats = new Map<number, Intl.NumberFormat>();
  const format = (digits: number) => {
    let found = formats.get(digits);
    if (!found) {
      found = new Intl.NumberFormat(locale, {
        maximumFractionDigits: digits,
      });
      formats.set(digits, found);
    }
    return found;
  };
  return {
    // -0 reads as 0.
    plain: (value) => String(value === 0 ? 0 : value),
    locale: (value, digits) => format(digits).format(value === 0 ? 0 : value),
    standard: (value) => format(3).format(value === 0 ? 0 : value),
  };
}
