// Starts the loopback identity-token fake (glimmet-fakes from tests/fakes)
// that stands in for Google: it publishes a JWK set and hands out one signed
// identity token for the given user.
import {
  builtProgram,
  settingLines,
  startProgram,
} from "../../testing/program.mjs";

const NEEDED = ["JWKS_URL", "ISSUER", "AUDIENCE", "TOKEN"];

export async function startGoogleFake(user) {
  const fake = startProgram(
    builtProgram("glimmet-fakes", process.env.GLIMMET_FAKES_PROGRAM),
    [user],
    {
      ready: (output) => {
        const found = settingLines(output);
        return NEEDED.every((name) => found[name]) && found;
      },
    },
  );
  const values = await fake.started;
  return {
    token: values.TOKEN,
    /** Settings that make glimmet-cloud accept this fake's tokens as Google's. */
    cloudEnv: {
      CLOUD_GOOGLE_JWKS_URL: values.JWKS_URL,
      CLOUD_GOOGLE_ISSUERS: values.ISSUER,
      CLOUD_GOOGLE_CLIENT_IDS: values.AUDIENCE,
    },
    stop: () => fake.stop(),
  };
}
