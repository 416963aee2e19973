import { describeHealth } from "../foundation/api/healthSummary.ts";
import { useHealthSummary } from "../foundation/api/useHealthSummary.ts";
import { translate } from "../foundation/i18n/translate.ts";

interface Props {
  language: string;
  message: string | null;
}

/** The sign-in screen's frame; its forms arrive with the account service. */
export function SignInFrame({ language, message }: Props) {
  const health = useHealthSummary();

  return (
    <main
      className="grid min-h-screen place-items-center p-6"
      aria-labelledby="sign-in-title"
    >
      <section className="card w-full max-w-md space-y-4 text-center">
        <h1
          id="sign-in-title"
          className="text-3xl font-bold text-indigo-600 dark:text-indigo-300"
        >
          The Glimmet Den
        </h1>
        <h2 className="text-lg font-semibold">
          {translate("welcome_back", language)}
        </h2>
        {message ? (
          <p className="rounded-lg bg-amber-100 p-3 text-sm text-amber-900 dark:bg-amber-900/40 dark:text-amber-100">
            {message}
          </p>
        ) : null}
        <p className="text-sm text-slate-600 dark:text-slate-300">
          {translate("signin_frame_note", language)}
        </p>
        <p role="status" className="text-xs text-slate-500 dark:text-slate-400">
          {describeHealth(health, language)}
        </p>
      </section>
    </main>
  );
}
