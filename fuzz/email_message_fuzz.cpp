// Any bytes as the host's subject, HTML body and SMTP conversation: the
// subject always becomes one well-formed encoded word within its limit, the
// HTML scan never crashes, and the transcript stays within its limit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "notify/email_message.h"
#include "notify/email_smtp.h"

using namespace tallowbrindsey::notify;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string word = EncodeSubject(text);
    if (word.size() > kSubjectLimit || !word.starts_with("=?iso-8859-1?Q?") || !word.ends_with("?=")) std::abort();
    if (word.find("?=", 15) != word.size() - 2) std::abort();  // no early end of the word
    DecodeEncodedWords(text);
    std::vector<EmbeddedImage> images;
    EmbedImages(text, images);
    Fits7bit(ToCrlf(text));
    SplitAddresses(text);
    Transcript transcript;
    for (std::size_t i = 0; i < text.size(); i += 7) {
        const std::string chunk = text.substr(i, 7);
        if (chunk[0] & 1) transcript.Sent(chunk, true);
        else transcript.Received(chunk, true);
    }
    if (transcript.Text().size() > Transcript::kLimit) std::abort();
    return 0;
}
