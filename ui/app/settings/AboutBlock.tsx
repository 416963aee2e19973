import { fill, translate } from "../../foundation/i18n/translate.ts";
import { publicWebOrigin } from "../../foundation/platform/runtime.ts";
import { LEGAL_PAGES } from "../../foundation/preferences/settingsTabs.ts";

const LICENSES = LEGAL_PAGES.find((page) => page.id === "licenses")!;

/** What the desktop menu's "About" leads to first: name, release and licences. */
export function AboutBlock(props: { language: string; releaseName: string }) {
  return (
    <section
      aria-label={translate("guest_about_title", props.language)}
      className="card space-y-1"
    >
      <h3 className="font-semibold">The Glimmet Den</h3>
      <p className="text-sm" data-release-name>
        {fill(translate("release_name", props.language), {
          name: props.releaseName,
        })}
      </p>
      <a
        className="text-sm text-indigo-600 underline dark:text-indigo-300"
        href={`${publicWebOrigin}${LICENSES.path}`}
        target="_blank"
        rel="noopener noreferrer"
      >
        {translate(LICENSES.labelKey, props.language)}
      </a>
    </section>
  );
}
