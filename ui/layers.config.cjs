// The UI's layers, checked by `npm run layers` (dependency-cruiser):
//
//   app/ and main.tsx   the shell: screens, settings, the wiring between
//                       features; the only place that knows every feature
//   <feature>/          account/, conversation/, workspace/, tools/,
//                       calendars/, companion/, daily/, ...: every other
//                       top-level folder; a feature may use another one's
//                       modules as long as no import circle forms
//   foundation/         start-up and shared services; imports nothing above
//
// Tests and their `testing/` helpers sit beside what they test and follow the
// rules of their folder; only tests use `testing/` helpers.
const FOUNDATION = "^foundation/";
const SHELL = "^(app/|main[.]tsx$)";
const TEST = "([.]test[.]tsx?$|/testing/)";

/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: "foundation-imports-nothing-above",
      comment:
        "foundation/ is the lowest layer: it imports only itself and packages.",
      severity: "error",
      from: { path: FOUNDATION },
      to: {
        // Packages, Node's own modules and the Node types a test refers to.
        pathNot: "^(foundation|node_modules)/|^node$",
        dependencyTypesNot: ["core"],
      },
    },
    {
      name: "features-never-import-the-shell",
      comment:
        "A feature gets what the shell knows through props or a registry the shell fills, never by importing app/.",
      severity: "error",
      from: { pathNot: `${SHELL}|${FOUNDATION}|^tooling/` },
      to: { path: SHELL },
    },
    {
      name: "no-circular-imports",
      comment:
        "No module reaches itself again through its imports, across layers or within one.",
      severity: "error",
      from: {},
      to: { circular: true },
    },
    {
      name: "only-tests-use-testing-helpers",
      comment:
        "Test files and `testing/` helpers are never part of what the UI ships.",
      severity: "error",
      from: { pathNot: TEST },
      to: { path: TEST },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    exclude: { path: "^(node_modules|public)/" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: {
      extensions: [".ts", ".tsx", ".mts", ".mjs", ".js", ".d.mts"],
    },
  },
};
