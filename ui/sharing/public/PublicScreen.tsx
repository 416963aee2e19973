/**
 * The public pages, drawn without the workspace: a chunk of its own that
 * works signed out. The page's dark flag is followed as the workspace does.
 */
import { useEffect, useState } from "react";
import { cloud } from "../../foundation/cloud/index.ts";
import {
  isDark,
  systemPrefersDark,
} from "../../foundation/preferences/appearance.ts";
import { LOCAL_KEYS, readKey } from "../../foundation/storage/localKeys.ts";
import { PublicProfileScreen } from "./PublicProfileScreen.tsx";
import { publicRoute } from "./publicRoute.ts";
import { SharedChatScreen } from "./SharedChatScreen.tsx";

function useMemberSignedIn(): boolean {
  const [member, setMember] = useState(false);
  useEffect(
    () =>
      cloud().auth.onUserChanged(
        (user) => setMember(user !== null && !user.isAnonymous),
        () => setMember(false),
      ),
    [],
  );
  return member;
}

export default function PublicScreen(props: {
  path: string;
  language: string;
}) {
  const route = publicRoute(props.path);
  const member = useMemberSignedIn();
  useEffect(() => {
    const dark = isDark(readKey(LOCAL_KEYS.theme), systemPrefersDark(window));
    document.documentElement.classList.toggle("dark", dark);
    document.documentElement.style.colorScheme = dark ? "dark" : "light";
  }, []);
  if (route?.kind === "shared")
    return (
      <SharedChatScreen shareId={route.shareId} language={props.language} />
    );
  return (
    <PublicProfileScreen
      handle={route?.kind === "profile" ? route.handle : null}
      appLink={member ? "/app" : "/home-guest"}
      language={props.language}
    />
  );
}
