/*
 * Turns an uploaded audio or document file into text. Both handlers take the base64 field out of
 * the JSON body, decode it, get the text and refuse an empty result. Audio goes to Gemini. A
 * document is sorted by name and MIME type: Word and PDF files are read on a worker, other files
 * are taken as UTF-8 text, and a PDF with little or no text layer is sent to Gemini when a key is
 * set. Large buffers are freed once the next form exists, so the order of the resets matters.
 */
#include "server/media/media_endpoints.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/base64.hpp"
#include "server/common/json_fields.hpp"
#include "server/media/pdf_text.hpp"
#include "server/media/word_reader.hpp"
#include "server/relays/gemini_client.hpp"

namespace glimmet::server {
namespace {

constexpr const char* kMediaModel = "gemini-2.5-flash";
constexpr const char* kTranscribeInstruction =
    "Please provide a complete and accurate verbatim transcript of this audio recording. Output "
    "ONLY the transcript text with no introductory comments or conversational filler.";
constexpr const char* kPdfInstruction =
    "Extract all readable text from this PDF document verbatim. Output ONLY the extracted "
    "document text.";
constexpr const char* kUnreadable = "The document couldn't be read.";
// Below this many characters a PDF's text layer is taken for a scan.
constexpr std::size_t kScannedBelow = 15;

// Works byte by byte, which is enough for the ASCII extensions and MIME types compared below. The
// unsigned char parameter matters because std::tolower() is undefined for most negative values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The base64 text, moved out of the body: the decoded bytes are big enough
// without a second copy of the text beside them.
std::optional<std::string> take_string(nlohmann::json& body, const char* name) {
  if (!body.is_object()) return std::nullopt;
  const auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  // The field is erased even when it was empty, so a second call for the same name finds nothing.
  // An empty string counts as missing.
  auto value = std::move(it->get_ref<std::string&>());
  body.erase(it);
  if (value.empty()) return std::nullopt;
  return value;
}

// For log lines: one line, bounded.
std::string loggable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 120))
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  return out;
}

// Builds one user turn with two parts, the file and then the instruction. The base64 text is taken
// by value so that callers can move it in.
nlohmann::json inline_request(const std::string& mime, std::string base64, const char* prompt) {
  nlohmann::json body = {{"contents",
                          {{{"role", "user"},
                            {"parts",
                             {{{"inlineData", {{"mimeType", mime}, {"data", std::move(base64)}}}},
                              {{"text", prompt}}}}}}}};
  return body;
}

// Characters, not bytes, of valid UTF-8 text: every byte but the
// continuation bytes starts one.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Invalid sequences become U+FFFD, as a UTF-8 decoder shows them.
std::string valid_utf8_text(const std::string& bytes) {
  // Dumping to JSON replaces the bad bytes and parsing undoes the quoting: the bytes 61 FF 62 come
  // back as a, U+FFFD, b.
  const auto quoted =
      nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

net::awaitable<ApiResponse> transcribe(ApiRequest& request, ServiceContext& context) {
  const auto mime = text_or(request.body, "mimeType", "audio/mp3");
  const auto name = string_field(request.body, "fileName").value_or("");
  auto audio = take_string(request.body, "audioBase64");
  spdlog::info("[SERVER] ENTER /api/transcribe");
  spdlog::info("[api/transcribe] REQUEST RECEIVED");
  // payloadSize is the length of the base64 text, about a third more than the file: 300 bytes
  // arrive as 400 characters.
  spdlog::info("[api/transcribe] Payload details: {}",
               nlohmann::json{{"filename", name.empty() ? "unnamed_audio" : loggable(name)},
                              {"mime", loggable(mime)},
                              {"payloadSize", audio ? audio->size() : 0}}
                   .dump());
  if (!audio) {
    spdlog::warn("[api/transcribe] Missing audioBase64 payload in request body.");
    co_return ApiResponse::json(400, {{"error", "Missing audioBase64 payload"}});
  }
  const auto key = gemini::media_key();
  if (!key) {
    spdlog::warn("[api/transcribe] Missing valid GEMINI_API_KEY.");
    co_return ApiResponse::json(401,
                                {{"error", "Missing GEMINI_API_KEY on server for transcription."}});
  }

  // Refused before the operator's key pays for a provider call; uploads
  // with line breaks or without padding are accepted and sent on canonical.
  auto bytes = core::base64_decode_lenient(*audio);
  // The encoded text isn't needed any more; freeing it keeps it from sitting in memory beside the
  // bytes and their new encoding.
  audio.reset();
  if (!bytes) {
    spdlog::warn("[api/transcribe] audioBase64 is not valid base64.");
    co_return ApiResponse::json(400, {{"error", "Invalid audioBase64 payload"}});
  }

  spdlog::info("[api/transcribe] BEFORE calling Gemini AI");
  auto canonical = core::base64_encode(*bytes);
  bytes.reset();
  const auto call = inline_request(mime, std::move(canonical), kTranscribeInstruction);
  const std::string model = kMediaModel;
  auto outcome = co_await gemini::generate_content(context.http, *key, model, call);
  spdlog::info("[api/transcribe] AFTER receiving AI response");
  // An empty failure means success. That is why an error without a message gets a text of its own:
  // otherwise it would be answered with 200 and an empty transcript.
  std::string failure;
  std::string transcript;
  if (!outcome) {
    failure = gemini::failure_message(outcome.error());
    if (failure.empty()) failure = "Audio transcription failed.";
  } else {
    transcript = trimmed(gemini::reply_text(*outcome).value_or(""));
    if (transcript.empty()) failure = "Audio transcription returned an empty transcript.";
  }
  if (!failure.empty()) {
    spdlog::error("[api/transcribe] ERROR / FULL STACK TRACE: {}", failure);
    co_return ApiResponse::json(500, {{"error", failure}});
  }
  spdlog::info("[api/transcribe] Successfully transcribed {} ({} chars)",
               name.empty() ? "audio" : loggable(name), transcript.size());
  spdlog::info("[api/transcribe] BEFORE sending res.json");
  co_return ApiResponse::json(200, {{"transcript", transcript}});
}

net::awaitable<ApiResponse> extract_document(ApiRequest& request, ServiceContext& context,
                                             Workers& workers) {
  // Lower-cased for the substring tests below, so Application/PDF is still recognised as a PDF.
  const auto mime = lower(string_field(request.body, "mimeType").value_or(""));
  const auto name = string_field(request.body, "fileName").value_or("");
  auto encoded = take_string(request.body, "fileBase64");
  spdlog::info("[SERVER] ENTER /api/extract-document");
  spdlog::info("[api/extract-document] REQUEST RECEIVED");
  spdlog::info("[api/extract-document] Payload details: {}",
               nlohmann::json{{"filename", name.empty() ? "unnamed_document" : loggable(name)},
                              {"mime", loggable(mime)},
                              {"payloadSize", encoded ? encoded->size() : 0}}
                   .dump());
  if (!encoded) {
    spdlog::warn("[api/extract-document] Missing fileBase64 payload in request body.");
    co_return ApiResponse::json(400, {{"error", "Missing fileBase64 payload"}});
  }
  auto bytes = core::base64_decode_lenient(*encoded);
  if (!bytes) {
    spdlog::warn("[api/extract-document] fileBase64 is not valid base64.");
    co_return ApiResponse::json(400, {{"error", "Invalid fileBase64 payload"}});
  }
  const auto lowered_name = lower(name);
  // Word is tested first and wins: report.docx sent as application/pdf is read as Word. A file
  // that matches neither test is taken as plain text.
  const bool word =
      lowered_name.ends_with(".docx") || mime.find("wordprocessingml") != std::string::npos;
  const bool pdf =
      !word && (lowered_name.ends_with(".pdf") || mime.find("pdf") != std::string::npos);

  std::string text;
  if (word) {
    encoded.reset();
    // The job borrows bytes by reference; they live in this coroutine, which stays suspended until
    // the worker is done.
    auto job = [&bytes] { return word_text(*bytes); };
    auto read = co_await workers.run(std::move(job));
    if (!read) {
      spdlog::error("[api/extract-document] ERROR / FULL STACK TRACE: {}", read.error());
      co_return ApiResponse::json(500, {{"error", read.error()}});
    }
    text = std::move(*read);
  } else if (pdf) {
    const auto limits = PdfLimits::from_env();
    auto job = [&bytes, &limits] { return pdf_text(*bytes, limits); };
    auto read = co_await workers.run(std::move(job));
    // A failed read isn't final: text stays empty, which is below the threshold, so Gemini gets a
    // try if there is a key. Without one the request ends in the 422 below.
    if (read) {
      text = trimmed(*read);
      spdlog::info("[api/extract-document] PDF text layer: {} chars", characters(text));
    } else {
      spdlog::warn("[api/extract-document] PDF text extraction failed: {}", read.error());
    }
    const auto key = gemini::media_key();
    // With 14 characters the PDF goes to Gemini, with 15 it doesn't. Without a key a short text
    // layer is returned as it is.
    if (characters(text) < kScannedBelow && key) {
      encoded.reset();
      auto canonical = core::base64_encode(*bytes);
      bytes.reset();
      const auto call = inline_request("application/pdf", std::move(canonical), kPdfInstruction);
      const std::string model = kMediaModel;
      auto outcome = co_await gemini::generate_content(context.http, *key, model, call);
      // An error here ends the request, even if the text layer had given a few characters.
      if (!outcome) {
        const auto failure = gemini::failure_message(outcome.error());
        spdlog::error("[api/extract-document] ERROR / FULL STACK TRACE: {}", failure);
        co_return ApiResponse::json(500, {{"error", failure.empty() ? kUnreadable : failure}});
      }
      // Replaces the short text layer, also when the reply is empty.
      text = trimmed(gemini::reply_text(*outcome).value_or(""));
    }
  } else {
    encoded.reset();
    text = trimmed(valid_utf8_text(*bytes));
  }

  // Reached from all three branches, so a blank text file and a PDF that yields no text get the
  // same 422.
  if (text.empty()) {
    spdlog::warn("[api/extract-document] Extraction resulted in empty text.");
    co_return ApiResponse::json(422, {{"error", kUnreadable}});
  }
  spdlog::info("[api/extract-document] Extracted {} chars from {}", characters(text),
               loggable(name));
  co_return ApiResponse::json(200, {{"text", text}});
}

}  // namespace

void add_media_endpoints(Router& router, ServiceContext& context,
                         std::shared_ptr<Workers> workers) {
  router.add("POST", "/api/transcribe",
             [&context](ApiRequest& request) { return transcribe(request, context); });
  // Capturing the shared pointer keeps the pool alive as long as the route; the coroutine itself
  // only gets a reference to it.
  router.add("POST", "/api/extract-document", [&context, workers](ApiRequest& request) {
    return extract_document(request, context, *workers);
  });
}

}  // namespace glimmet::server
