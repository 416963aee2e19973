// What the browser tests share: the services and fakes, the browser and the
// sign-in screen.
export {
  repoRoot as root,
  runProgram,
} from "../../../ui/foundation/testing/program.mjs";
export { startCloud } from "../../../ui/foundation/cloud/testing/startCloud.mjs";
export { startGoogleFake } from "../../../ui/foundation/cloud/testing/startGoogleFake.mjs";
export * from "./browser.mjs";
export * from "./composer.mjs";
export * from "./longConversation.mjs";
export * from "./pageFiles.mjs";
export * from "./services.mjs";
export * from "./media.mjs";
export * from "./signIn.mjs";
export * from "./perFile.mjs";
export * from "./uiBuild.mjs";
export * from "./until.mjs";
