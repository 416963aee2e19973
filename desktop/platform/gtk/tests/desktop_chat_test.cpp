// A member's first chat in the real desktop window (run under Xvfb), against
// the real API service, its account and document service and the provider
// fakes: sign up on the sign-in screen, ten personas answer one prompt (each
// reply shown as it is written, then whole), the menu's New Chat opens an
// empty chat, and card prompts show their cards. A second member deletes two
// chats together, then sends a prompt while the service is away: it is
// answered once the service is back.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/gtk/tests/chat_services.hpp"
#include "platform/gtk/tests/sign_up_steps.hpp"
#include "platform/gtk/tests/window_script.hpp"

namespace {

using namespace glimmet::platform::gtk::testing;

constexpr const char* kPrompt = "What is the best way to learn the piano quickly?";

// The last turn's cards once every one has stopped loading.
const std::string kSettledTurn = R"JS(
  const turns = document.querySelectorAll('section[aria-label="Replies"]');
  const last = turns[turns.length - 1];
  if (!last || last.querySelector('[data-status="loading"]')) return null;
  if (!document.querySelector('button[aria-label="Send"]')) return null;  // still answering
  const cards = Array.from(last.querySelectorAll('[data-reply-card]'));
  if (cards.length < 10) return null;
  return {
    personas: cards.map((card) => card.getAttribute('data-persona')).join(),
    texts: Object.fromEntries(cards.map((card) =>
      [card.getAttribute('data-persona'), card.textContent])),
  };
)JS";

const std::string kShownChat = R"JS(
  if (document.querySelector('[data-user-message]')) return null;
  const input = document.querySelector('[aria-label="Message"]');
  const sidebar = document.querySelector('nav[aria-label="Conversations"]');
  if (!input || !sidebar) return null;
  return {
    cards: document.querySelectorAll('[data-reply-card]').length,
    message: input.value,
    earlier: sidebar.textContent.includes(')JS" +
                               std::string(kPrompt).substr(0, 30) + R"JS(...'),
  };
)JS";

// The tool cards drawn once the calculator's result, the clock's city, the
// sports card's club and the movie card's film maker show (the last two from
// the cards' own registries, asking no service).
const std::string kCardsShown = R"JS(
  const result = document.querySelector('[data-calc-result]');
  const city = document.querySelector('[data-clock-box="remote"] p');
  const club = document.querySelector('[data-sports-team] h4');
  const maker = document.querySelector('[data-movie-view="person"] h4');
  if (!result || !city || !club || !maker) return null;
  return {
    cards: Array.from(document.querySelectorAll('[data-smart-card]'),
                      (card) => card.getAttribute('data-smart-card')).join(),
    replies: document.querySelectorAll('[data-reply-card]').length,
    result: result.textContent,
    city: city.textContent,
    club: club.textContent,
    maker: maker.textContent,
  };
)JS";

// Notes, for each persona, the first text its card shows while it is still
// loading: the reply as it is being written.
const std::string kWatchStreams = R"JS(
  window.streamedSeen = {};
  new MutationObserver(() => {
    for (const live of document.querySelectorAll('[data-streaming]')) {
      const card = live.closest('[data-reply-card]');
      if (card?.getAttribute('data-status') !== 'loading') continue;
      window.streamedSeen[card.getAttribute('data-persona')] ??= live.textContent;
    }
  }).observe(document.body, {subtree: true, childList: true, characterData: true});
  return true;
)JS";

// The personas whose cards showed part of their reply, in order, once all
// ten have.
const std::string kStreamedSeen = R"JS(
  const seen = Object.keys(window.streamedSeen ?? {}).sort();
  return seen.length < 10 ? null : {seen: seen.join()};
)JS";

// Each persona's provider fake streams its reply, a word at a time, in its
// own words (four Gemini personas, two OpenAI ones).
const std::pair<const char*, std::vector<std::string>> kStreams[] = {
    {"gemini", {"Hello ", "from ", "Gemini"}},
    {"gemini", {"Hello ", "from ", "Gemini"}},
    {"gemini", {"Hello ", "from ", "Gemini"}},
    {"gemini", {"Hello ", "from ", "Gemini"}},
    {"openai", {"Reply ", "from ", "gpt-4o-mini"}},
    {"openai", {"Reply ", "from ", "gpt-4o-mini"}},
    {"deepseek", {"Reply ", "from ", "deepseek-chat"}},
    {"anthropic", {"Claude ", "here"}},
    {"groq", {"Reply ", "from ", "llama-3.3-70b-versatile"}},
    {"xai", {"Reply ", "from ", "grok-3"}},
};

// Each persona's provider fake answers in its own words.
constexpr std::pair<const char*, const char*> kReplies[] = {
    {"flash", "Hello from Gemini"},
    {"chatgpt", "Reply from gpt-4o-mini"},
    {"deepseek", "Reply from deepseek-chat"},
    {"claude", "Claude here"},
    {"grok", "Reply from grok-3"},
};

// The text of `persona`'s card in the settled turn's JSON.
std::string reply_text(const std::string& turn, const std::string& persona) {
  const std::string key = "\"" + persona + "\":\"";
  auto start = turn.find(key, turn.find("\"texts\""));
  if (start == std::string::npos) return "";
  start += key.size();
  return turn.substr(start, turn.find('"', start) - start);
}

// Chooses a menu item the way a click chooses it: the item's own activation.
void choose_menu_item(Script& script, const char* name) {
  GtkWidget* item = find_named(script.window, name);
  ASSERT_NE(item, nullptr) << name;
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
}

// The last turn answered: no card loading, Grok's card filled.
const std::string kGrokAnswered = R"JS(
  const turns = document.querySelectorAll('section[aria-label="Replies"]');
  const last = turns[turns.length - 1];
  if (!last || last.querySelector('[data-status="loading"]')) return null;
  const grok = last.querySelector('[data-reply-card][data-persona="grok"]');
  return grok?.textContent.includes('Reply from grok-3') ? {grok: true} : null;
)JS";

// The "Offline Mode" badge, found by its text.
const std::string kOfflineBadge = R"JS(
  const offline = () => Array.from(document.querySelectorAll('span'))
    .some((element) => element.children.length === 0 &&
                       element.textContent.trim() === 'Offline Mode');
)JS";

// A window with a profile of its own, so no earlier session or flag reaches
// the page, and the real services behind it.
class DesktopSession {
 public:
  DesktopSession() {
    paint_pages_into_the_window();
    setenv("XDG_DATA_HOME", (profile_.path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (profile_.path() / "cache").c_str(), 1);
  }
  // The steps that sign `name` up in multi-persona mode, the page talking to
  // this test's API service.
  void sign_up(Script& script, std::string name, std::string email) {
    sign_up_.add_to(script,
                    {.name = std::move(name),
                     .email = std::move(email),
                     .more_flags = "localStorage.setItem('glimmet_den_single_mode', 'false');",
                     .screen_check = "glimmetDesktop.apiOrigin === '" + services.origin() + "'"});
  }

  ChatServices services{GLIMMET_STATIC_DIR};

 private:
  TempFolder profile_;
  SignUpSteps sign_up_;
};

TEST(DesktopChat, SignsUpChatsWithTenPersonasAndStartsANewChatFromTheMenu) {
  DesktopSession session;
  auto& services = session.services;
  Script script;
  PageProbe workspace, watching, sent, replies, streamed, chat_drawn, new_chat, new_chat_drawn,
      calc_sent, clock_sent, sports_sent, movie_sent, cards, cards_drawn, about, support;
  std::optional<std::string> chat_shot_saved;

  session.sign_up(script, "Ada Lovelace", "desktop@example.test");
  script.step("workspace with the message field", workspace.until(script, R"JS(
                const input = document.querySelector('[aria-label="Message"]');
                return !!document.querySelector('nav[aria-label="Workspace"]') &&
                  !!input && !input.disabled &&
                  !!document.querySelector('[data-area]')?.textContent.includes('Welcome Ada');
              )JS"));
  // Each reply's last piece waits until every card has shown the pieces
  // before it, however slowly the page draws.
  for (const auto& [fake, texts] : kStreams) services.stream_reply(fake, texts, 300, true);
  script.step("cards watched", watching.until(script, kWatchStreams));
  script.step("prompt sent", sent.until(script, send_once(kPrompt)));
  script.step("each reply shown as it was written", streamed.until(script, kStreamedSeen), [&] {
    for (const auto& [fake, texts] : kStreams) services.release(fake);
  });
  script.step("ten reply cards filled", replies.until(script, kSettledTurn));
  script.step("chat drawn", chat_drawn.until(script, kPageDrawn));
  script.step("chat in the window", after_polls(3), [&] {
    chat_shot_saved =
        save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-chat.png") ? "saved" : "failed";
    choose_menu_item(script, "glimmet-menu-new-chat");
  });
  script.step("a new empty chat", new_chat.until(script, kShownChat));
  script.step("new chat drawn", new_chat_drawn.until(script, kPageDrawn));
  script.step("new chat in the window", after_polls(3), [&] {
    EXPECT_TRUE(save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-new-chat.png"));
  });
  // Card prompts answer with their cards in place of the ten replies.
  script.step("calculator prompt sent", calc_sent.until(script, send_once("calc 2+2*3")));
  script.step("clock prompt sent", clock_sent.until(script, send_once("time tokyo")));
  script.step("sports prompt sent", sports_sent.until(script, send_once("sports arsenal")));
  script.step("movie prompt sent", movie_sent.until(script, send_once("movie nolan")));
  script.step("cards shown", cards.until(script, kCardsShown));
  script.step("cards drawn", cards_drawn.until(script, kPageDrawn));
  script.step("cards in the window", after_polls(3), [&] {
    EXPECT_TRUE(save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-cards.png"));
    choose_menu_item(script, "glimmet-menu-about");
  });
  // About and Support land on screens with content, Support even though the
  // desktop's tab list does not offer the feedback tab.
  script.step("About shows the about block", about.until(script, R"JS(
                const tab = document.querySelector('[data-settings-tab="maintenance"]');
                return !!tab?.querySelector(
                  'section[aria-label="About The Glimmet Den"] a[href$="/open-source-licenses"]');
              )JS"),
              [&] { choose_menu_item(script, "glimmet-menu-support"); });
  script.step("Support shows the feedback form", support.until(script, R"JS(
                const tab = document.querySelector('[data-settings-tab="feedback"]');
                return !!tab?.querySelector('form button[type="submit"]');
              )JS"),
              [&] { gtk_window_close(GTK_WINDOW(script.window)); });
  script.start();

  const auto [status, errors] = run_host(services.origin());

  ASSERT_TRUE(script.failures.empty())
      << script.failures.front() << "\nlast answers: replies=" << replies.answer.value_or("-")
      << " new chat=" << new_chat.answer.value_or("-") << " cards=" << cards.answer.value_or("-")
      << "\nserver:\n"
      << services.server_output();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(chat_shot_saved.value_or("none"), "saved");

  // Every persona answered in its own card, in the workspace's order.
  const std::string turn = replies.answer.value_or("");
  EXPECT_NE(
      turn.find(
          R"("personas":"flash,pro,thinking,chatgpt,copilot,deepseek,claude,llama,grok,random")"),
      std::string::npos)
      << turn;
  for (auto [persona, reply] : kReplies)
    EXPECT_NE(reply_text(turn, persona).find(reply), std::string::npos)
        << persona << " did not answer \"" << reply << "\" in " << turn;

  // Every card showed part of its reply before the whole of it.
  EXPECT_EQ(streamed.answer.value_or(""),
            R"({"seen":"chatgpt,claude,copilot,deepseek,flash,grok,llama,pro,random,thinking"})");

  // The new chat is empty; the first one stays listed in the sidebar.
  EXPECT_EQ(new_chat.answer.value_or(""), R"({"cards":0,"message":"","earlier":true})");

  // Every card prompt shows its card, and no persona was asked.
  const std::string shown = cards.answer.value_or("");
  EXPECT_NE(shown.find(R"("cards":"Calculator,Time,Sports,Movies","replies":0,"result":"= 8")"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Tokyo, Japan"), std::string::npos) << shown;
  EXPECT_NE(shown.find(R"x("club":"Arsenal (ARS)","maker":"👤 Director Hub: Christopher Nolan")x"),
            std::string::npos)
      << shown;
}

TEST(DesktopChat, DeletesTwoChatsTogetherAndAnswersAPromptSentWhileTheServiceIsAway) {
  DesktopSession session;
  auto& services = session.services;
  Script script;
  PageProbe workspace, first_sent, first_answered, second_sent, second_answered, about, chosen,
      deleted, offline, offline_sent, back, answered;

  session.sign_up(script, "Grace Hopper", "desktop-wiring@example.test");
  script.step("workspace with the message field", workspace.until(script, R"JS(
                const input = document.querySelector('[aria-label="Message"]');
                return !!document.querySelector('nav[aria-label="Workspace"]') &&
                  !!input && !input.disabled;
              )JS"));
  script.step("first chat sent", first_sent.until(script, send_once("First chat")));
  script.step("first chat answered", first_answered.until(script, kGrokAnswered),
              [&] { choose_menu_item(script, "glimmet-menu-new-chat"); });
  script.step("second chat sent", second_sent.until(script, send_once("Second chat")));
  script.step("second chat answered", second_answered.until(script, kGrokAnswered),
              [&] { choose_menu_item(script, "glimmet-menu-about"); });
  // The Danger Zone's "Delete Selected Chats" opens the "Delete Chats" dialog.
  script.step("Delete Selected Chats pressed", about.until(script, std::string(kPageHelpers) + R"JS(
                const tab = document.querySelector('[data-settings-tab="maintenance"]');
                const press = tab && Array.from(tab.querySelectorAll('button'))
                  .find((b) => b.textContent.trim() === 'Delete Selected Chats');
                if (!press || !(await enabled(press))) return false;
                press.click();
                return true;
              )JS"));
  script.step("both chats chosen", chosen.until(script, std::string(kPageHelpers) + R"JS(
                const dialog = document.querySelector('[aria-labelledby="delete-chats-title"]');
                const all = dialog && Array.from(dialog.querySelectorAll('button'))
                  .find((b) => b.textContent.trim() === 'Select All');
                if (!all) return false;
                all.click();
                await new Promise(requestAnimationFrame);
                const remove = Array.from(dialog.querySelectorAll('button'))
                  .find((b) => b.textContent.trim() === 'Delete Selected (2)');
                if (!remove || !(await enabled(remove))) return false;
                remove.click();
                return true;
              )JS"));
  script.step("both chats deleted", deleted.until(script, R"JS(
                if (document.getElementById('delete-chats-title')) return null;
                return document.body.textContent.includes('2 chat(s) permanently deleted.')
                  ? {deleted: 2} : null;
              )JS"),
              [&] { services.halt_server(); });
  script.step("Offline Mode shown", offline.until(script, kOfflineBadge + "return offline();"));
  script.step("prompt sent while offline",
              offline_sent.until(script, send_once("Sent while offline")));
  script.step("the prompt shown, the field free", back.until(script, kOfflineBadge + R"JS(
                const sent = Array.from(document.querySelectorAll('[data-user-message]'))
                  .some((m) => m.textContent.includes('Sent while offline'));
                const input = document.querySelector('[aria-label="Message"]');
                const note = document.querySelector('[data-composer-status="offline"]');
                return sent && !!note && !!input && !input.disabled && offline()
                  ? {shown: true} : null;
              )JS"),
              [&] { services.restart_server(); });
  script.step("answered once the service is back", answered.until(script, kOfflineBadge + R"JS(
                if (offline()) return null;
              )JS" + kGrokAnswered),
              [&] { gtk_window_close(GTK_WINDOW(script.window)); });
  script.start();

  const auto [status, errors] = run_host(services.origin());

  ASSERT_TRUE(script.failures.empty()) << script.failures.front() << "\nserver:\n"
                                       << services.server_output();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(deleted.answer.value_or(""), R"({"deleted":2})");
  EXPECT_EQ(answered.answer.value_or(""), R"({"grok":true})");
}

}  // namespace
