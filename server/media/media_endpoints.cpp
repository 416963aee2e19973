/*
 * Turns uploaded audio and documents into text for two POST routes. Each handler takes the base64
 * out of the request with Upload, logs its size, decodes it once and answers with JSON. Audio goes
 * to Gemini; Word files and PDFs are read on the worker pool, with Gemini as the second try for a
 * PDF that yields little text; other files are taken as plain text. Large buffers are released as
 * soon as the next form of the data exists, so the order of decoding, building the request and
 * resetting matters.
 */
#include "server/media/media_endpoints.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/base64.hpp"
#include "core/text.hpp"
#include "server/common/json_fields.hpp"
#include "server/media/base64_field.hpp"
#include "server/media/pdf_text.hpp"
#include "server/media/word_reader.hpp"
#include "server/relays/gemini_client.hpp"

namespace glimmet::server {
namespace {

constexpr const char* kMediaModel = "gemini-2.5-flash";
// The reply is passed on as the transcript after trimming alone, so the instruction itself has to
// keep introductions and remarks out.
constexpr const char* kTranscribeInstruction =
    "Please provide a complete and accurate verbatim transcript of this audio recording. Output "
    "ONLY the transcript text with no introductory comments or conversational filler.";
constexpr const char* kPdfInstruction =
    "Extract all readable text from this PDF document verbatim. Output ONLY the extracted "
    "document text.";
// Shown when a document yields no text, and when a provider failure comes without a message of its
// own.
constexpr const char* kUnreadable = "The document couldn't be read.";
// Below this many characters a PDF's text layer is taken for a scan.
constexpr std::size_t kScannedBelow = 15;

// An upload's base64 text. It normally stays in the request's text (the
// route's large field) and is decoded from there, so the service holds the
// text and the bytes and nothing more; a body that came some other way (a
// form) gives it as a parsed member instead.
class Upload {
 public:
  // Takes the text out of the request, so the request no longer holds it afterwards. An empty
  // large field counts as absent and the parsed body is tried next; an empty string or a member of
  // another type there leaves the upload not present.
  Upload(ApiRequest& request, const char* name) {
    if (request.large_field && request.large_field->end > request.large_field->begin) {
      field_ = std::move(request.large_field);
    } else if (request.body.is_object()) {
      const auto it = request.body.find(name);
      if (it != request.body.end() && it->is_string() && !it->get_ref<std::string&>().empty())
        text_ = std::move(it->get_ref<std::string&>());
      // Erased even when it was unusable, so the body doesn't keep the member for the rest of the
      // request.
      if (it != request.body.end()) request.body.erase(it);
    }
    request.large_field.reset();
  }

  bool present() const { return field_ || text_; }
  // The base64 text's length, for the log line.
  std::size_t length() const {
    // The large field is counted as if unescaped, so both sources report the length of the same
    // text. After decode() this is 0, so log the size first.
    return field_ ? json_string_length(field_->escaped()) : text_ ? text_->size() : 0;
  }
  // Decodes once and lets the text go.
  std::optional<std::string> decode() {
    // Call only when present() is true: without a field, text_ is dereferenced unchecked. Both
    // sources are dropped even when decoding fails, so a second call has nothing to read.
    auto bytes =
        field_ ? decode_base64_json(field_->escaped()) : core::base64_decode_lenient(*text_);
    field_.reset();
    text_.reset();
    return bytes;
  }

 private:
  std::optional<LargeField> field_;
  std::optional<std::string> text_;
};

// For log lines: one line, bounded.
std::string loggable(std::string_view text) {
  std::string out;
  // The cut is at 120 bytes, and each control character becomes one space: "a\nb" is logged as "a
  // b".
  for (char c : text.substr(0, 120))
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  return out;
}

// The generateContent request for one file and an instruction, written as
// text around the file's base64 (encoded piece by piece), so the request is
// the only copy of the file while it is sent.
std::string inline_request(const std::string& mime, std::string_view bytes, const char* prompt) {
  const auto head = R"({"contents":[{"parts":[{"inlineData":{"data":")";
  // Begins with the quote that closes the data string. The type and the prompt go through dump(),
  // which quotes and escapes them; base64 has no character that JSON must escape, so it is
  // inserted raw.
  const auto middle = R"(","mimeType":)" + nlohmann::json(mime).dump() + R"(}},{"text":)" +
                      nlohmann::json(prompt).dump() + R"(}],"role":"user"}]})";
  std::string text;
  // Reserves the exact final size, so the large string is not reallocated and copied while it
  // grows. For 50000 bytes the base64 part is 50002 / 3 = 16667 groups, or 66668 characters.
  text.reserve(std::char_traits<char>::length(head) + (bytes.size() + 2) / 3 * 4 + middle.size());
  text += head;
  // The size must stay a multiple of three: any other would put padding in the middle of the
  // joined text. One full piece of 49152 bytes becomes 65536 characters, and only the last piece
  // can end in '='.
  constexpr std::size_t kPiece = 3 * 16 * 1024;  // whole groups of three bytes
  for (std::size_t at = 0; at < bytes.size(); at += kPiece)
    text += core::base64_encode(bytes.substr(at, kPiece));
  text += middle;
  return text;
}

// Audio types as the file picker gives them ("audio/webm;codecs=opus").
bool is_audio_type(std::string_view mime) {
  // Requires something after "audio/" and also keeps the index in the loop below within the text.
  if (mime.size() > 128 || mime.size() <= 6) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (std::tolower(static_cast<unsigned char>(mime[i])) != "audio/"[i]) return false;
  // Parameters after the subtype may stay, but control characters, quotes and backslashes are
  // refused. "Audio/WAV" passes, while "audio/" and "video/mp4" don't.
  return std::none_of(mime.begin(), mime.end(), [](unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '"' || c == '\\';
  });
}

// Characters, not bytes, of valid UTF-8 text: every byte but the
// continuation bytes starts one.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  // The top two bits of a continuation byte are 10. An "é" is C3 A9, and only C3 is counted.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Invalid sequences become U+FFFD, as a UTF-8 decoder shows them.
std::string valid_utf8_text(const std::string& bytes) {
  // The JSON writer does the repair: its replace handler swaps bad bytes while dumping, and
  // parsing the quoted result undoes the escapes. The bytes 61 FF 62 come back as "a", U+FFFD,
  // "b".
  const auto quoted =
      nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

// The checks run from cheap to costly: a missing upload gives 400, a missing key 401, a wrong type
// or bad base64 400, and only then is the provider called. Its failures end in 500. The request
// and context are held by reference across the wait, so they must outlive the coroutine.
net::awaitable<ApiResponse> transcribe(ApiRequest& request, ServiceContext& context) {
  const auto mime = text_or(request.body, "mimeType", "audio/mp3");
  const auto name = string_field(request.body, "fileName").value_or("");
  Upload audio(request, "audioBase64");
  spdlog::info("[SERVER] ENTER /api/transcribe");
  spdlog::info("[api/transcribe] REQUEST RECEIVED");
  spdlog::info("[api/transcribe] Payload details: {}",
               nlohmann::json{{"filename", name.empty() ? "unnamed_audio" : loggable(name)},
                              {"mime", loggable(mime)},
                              {"payloadSize", audio.length()}}
                   .dump());
  if (!audio.present()) {
    spdlog::warn("[api/transcribe] Missing audioBase64 payload in request body.");
    co_return ApiResponse::json(400, {{"error", "Missing audioBase64 payload"}});
  }
  const auto key = gemini::media_key();
  if (!key) {
    spdlog::warn("[api/transcribe] Missing valid GEMINI_API_KEY.");
    co_return ApiResponse::json(401,
                                {{"error", "Missing GEMINI_API_KEY on server for transcription."}});
  }

  // Refused before the operator's key pays for a provider call: a type that
  // is not audio, and text that is not base64. Uploads with line breaks or
  // without padding are accepted and sent on canonical.
  if (!is_audio_type(mime)) {
    spdlog::warn("[api/transcribe] {} is not an audio type.", loggable(mime));
    co_return ApiResponse::json(400, {{"error", "Unsupported audio type"}});
  }
  auto bytes = audio.decode();
  if (!bytes) {
    spdlog::warn("[api/transcribe] audioBase64 is not valid base64.");
    co_return ApiResponse::json(400, {{"error", "Invalid audioBase64 payload"}});
  }

  spdlog::info("[api/transcribe] BEFORE calling Gemini AI");
  auto call = inline_request(mime, *bytes, kTranscribeInstruction);
  // The request text now carries the file, so the decoded bytes are freed before the wait on the
  // provider rather than after it.
  bytes.reset();
  // A local of the coroutine, like the key, so it still exists while the call below is suspended.
  const std::string model = kMediaModel;
  auto pending_call = gemini::generate_content_text(context.http, *key, model, std::move(call));
  auto outcome = co_await std::move(pending_call);
  spdlog::info("[api/transcribe] AFTER receiving AI response");
  std::string failure;
  std::string transcript;
  if (!outcome) {
    failure = gemini::failure_message(outcome.error());
    if (failure.empty()) failure = "Audio transcription failed.";
  } else {
    // A reply without text becomes an empty string and is reported as a failure, so a 200 answer
    // here has a transcript that isn't blank.
    transcript = trimmed(gemini::reply_text(*outcome).value_or(""));
    if (transcript.empty()) failure = "Audio transcription returned an empty transcript.";
  }
  // Provider errors and empty transcripts meet here, so both are logged and answered the same way.
  if (!failure.empty()) {
    spdlog::error("[api/transcribe] ERROR / FULL STACK TRACE: {}", failure);
    co_return ApiResponse::json(500, {{"error", failure}});
  }
  spdlog::info("[api/transcribe] Successfully transcribed {} ({} chars)",
               name.empty() ? "audio" : loggable(name), transcript.size());
  spdlog::info("[api/transcribe] BEFORE sending res.json");
  co_return ApiResponse::json(200, {{"transcript", transcript}});
}

// No key is needed up front, unlike for audio, because only a PDF with little text may go to the
// provider. The workers are used by reference across the wait and must outlive the coroutine.
net::awaitable<ApiResponse> extract_document(ApiRequest& request, ServiceContext& context,
                                             Workers& workers) {
  const auto mime = core::ascii_lower(string_field(request.body, "mimeType").value_or(""));
  const auto name = string_field(request.body, "fileName").value_or("");
  Upload encoded(request, "fileBase64");
  spdlog::info("[SERVER] ENTER /api/extract-document");
  spdlog::info("[api/extract-document] REQUEST RECEIVED");
  spdlog::info("[api/extract-document] Payload details: {}",
               nlohmann::json{{"filename", name.empty() ? "unnamed_document" : loggable(name)},
                              {"mime", loggable(mime)},
                              {"payloadSize", encoded.length()}}
                   .dump());
  if (!encoded.present()) {
    spdlog::warn("[api/extract-document] Missing fileBase64 payload in request body.");
    co_return ApiResponse::json(400, {{"error", "Missing fileBase64 payload"}});
  }
  auto bytes = encoded.decode();
  if (!bytes) {
    spdlog::warn("[api/extract-document] fileBase64 is not valid base64.");
    co_return ApiResponse::json(400, {{"error", "Invalid fileBase64 payload"}});
  }
  const auto lowered_name = core::ascii_lower(name);
  // The name or the type is enough, and Word wins over PDF: "a.docx" sent as application/pdf is
  // read as Word. The name is lowered first, so "A.DOCX" matches too.
  const bool word =
      lowered_name.ends_with(".docx") || mime.find("wordprocessingml") != std::string::npos;
  const bool pdf =
      !word && (lowered_name.ends_with(".pdf") || mime.find("pdf") != std::string::npos);

  std::string text;
  if (word) {
    // The job borrows the decoded bytes instead of copying them. They live in the coroutine's
    // frame, which stays in place until the worker is done, so don't reset them before the await
    // returns.
    auto job = [&bytes] { return word_text(*bytes); };
    auto read = co_await workers.run(std::move(job));
    // Word has no second way to be read, so a failure ends the request here.
    if (!read) {
      spdlog::error("[api/extract-document] ERROR / FULL STACK TRACE: {}", read.error());
      co_return ApiResponse::json(500, {{"error", read.error()}});
    }
    text = std::move(*read);
  } else if (pdf) {
    const auto limits = PdfLimits::from_env();
    // The limits are borrowed like the bytes and have to stay alive through the await as well.
    auto job = [&bytes, &limits] { return pdf_text(*bytes, limits); };
    auto read = co_await workers.run(std::move(job));
    if (read) {
      text = trimmed(*read);
      spdlog::info("[api/extract-document] PDF text layer: {} chars", characters(text));
    } else {
      // Not an error for the caller yet: the text stays empty, which sends the file to the
      // provider below if a key is set.
      spdlog::warn("[api/extract-document] PDF text extraction failed: {}", read.error());
    }
    const auto key = gemini::media_key();
    // With a key, 14 characters go to the provider and 15 are kept. Without one, a short text
    // layer is returned as it is, and an empty one ends in the 422 below.
    if (characters(text) < kScannedBelow && key) {
      auto call = inline_request("application/pdf", *bytes, kPdfInstruction);
      // The last use of the bytes on this path was building the request, so they needn't be held
      // during the wait.
      bytes.reset();
      const std::string model = kMediaModel;
      auto pending_call = gemini::generate_content_text(context.http, *key, model, std::move(call));
      auto outcome = co_await std::move(pending_call);
      if (!outcome) {
        const auto failure = gemini::failure_message(outcome.error());
        spdlog::error("[api/extract-document] ERROR / FULL STACK TRACE: {}", failure);
        co_return ApiResponse::json(500, {{"error", failure.empty() ? kUnreadable : failure}});
      }
      // Replaces the short text layer even when the reply is empty, so the few characters found
      // earlier are not used as a fallback.
      text = trimmed(gemini::reply_text(*outcome).value_or(""));
    }
  } else {
    // Any other type lands here, binary files included; their invalid bytes become replacement
    // characters instead of an error.
    text = trimmed(valid_utf8_text(*bytes));
  }

  // The three ways of reading meet here, so blank text is refused with 422 whichever one produced
  // it.
  if (text.empty()) {
    spdlog::warn("[api/extract-document] Extraction resulted in empty text.");
    co_return ApiResponse::json(422, {{"error", kUnreadable}});
  }
  spdlog::info("[api/extract-document] Extracted {} chars from {}", characters(text),
               loggable(name));
  co_return ApiResponse::json(200, {{"text", text}});
}

}  // namespace

// The handlers keep a reference to the context, so it must outlive the router. The last argument
// of each route names the large field and has to match the name its handler gives to Upload.
void add_media_endpoints(Router& router, ServiceContext& context,
                         std::shared_ptr<Workers> workers) {
  router.add("POST", "/api/transcribe",
             [&context](ApiRequest& request) { return transcribe(request, context); },
             {"audioBase64"});
  // The copied shared_ptr keeps the pool alive for as long as the router holds this handler.
  router.add("POST", "/api/extract-document",
             [&context, workers](ApiRequest& request) {
               // The coroutine gets a plain reference to the pool and relies on the handler's copy
               // to keep it alive.
               return extract_document(request, context, *workers);
             },
             {"fileBase64"});
}

}  // namespace glimmet::server
