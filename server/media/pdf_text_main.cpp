// glimmet-pdf-text: the text layer of the PDF on standard input, written to
// standard output page by page. It runs as a child of the service with caps on
// its memory and processor time, so a hostile PDF costs this process, never
// the service.
//   glimmet-pdf-text <max-memory-MiB> <max-cpu-seconds>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

void limit(int resource, rlim_t value) {
  const rlimit cap{value, value};
  setrlimit(resource, &cap);
}

void quiet(const std::string&, void*) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    limit(RLIMIT_AS, static_cast<rlim_t>(std::strtoull(argv[1], nullptr, 10)) << 20);
    limit(RLIMIT_CPU, static_cast<rlim_t>(std::strtoull(argv[2], nullptr, 10)));
  }
  poppler::set_debug_error_function(quiet, nullptr);

  std::vector<char> pdf;
  char chunk[1 << 16];
  for (ssize_t n; (n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
    pdf.insert(pdf.end(), chunk, chunk + n);

  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!document || document->is_locked()) {
    std::cerr << "The PDF could not be opened." << std::endl;
    return 2;
  }
  const int pages = document->pages();
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    const auto text = page->text().to_utf8();
    // Pages come with a closing line break and form feed; one line break joins them.
    std::size_t length = text.size();
    while (length > 0 &&
           (text[length - 1] == '\n' || text[length - 1] == '\f' || text[length - 1] == '\r'))
      --length;
    if (i > 0) std::fputc('\n', stdout);
    std::fwrite(text.data(), 1, length, stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 3;
}
