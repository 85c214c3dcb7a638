// The e-mail sender against real SMTP servers on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "email_fixture.h"
#include "notify/email_message.h"
#include "tallowbrindsey/api.h"
#include "tallowbrindsey/notify_sms.h"

namespace tallowbrindsey::testing {
namespace {

// ---- unattended sending

TEST_F(EmailTest, EachServerKindAcceptsTheMessageAndTheResultIsPadded) {
    // Each pass reconfigures the library for one server kind and sends the same basic request, so
    // a failure that shows in one pass points at the way that kind connects or logs in. The whole
    // returned string is compared, padding included, because callers get a fixed-width text.
    for (const char* server : {"starttls", "login", "implicit", "plain"}) {
        SCOPED_TRACE(server);
        Configure(server);
        EXPECT_EQ(Send(Basic()), Padded(kSuccess));
        const StoredMessage message = One(server);
        EXPECT_EQ(message.parts["mail_from"], "shop@example.test");
        EXPECT_EQ(message.parts["rcpt_tos"], nlohmann::json::array({"buyer@example.test"}));
        EXPECT_EQ(message.parts["headers"]["From"], "Shop <shop@example.test>");
        EXPECT_EQ(message.parts["headers"]["To"], "buyer@example.test");
        EXPECT_TRUE(message.parts["headers"].contains("Date"));
        EXPECT_EQ(message.parts["structure"], "multipart/mixed(text/plain)");
    }
    // Tracing runs on across the four Configure calls, so the four sends must leave four entry
    // lines and four exit lines. A return path that skipped the exit line would make the second
    // count fall short.
    const auto lines = TraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "> SendEmailSpooler"), 4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "< SendEmailSpooler"), 4);
    // Four finished calls must leave no procedure name behind in the error manager; a name still
    // listed here would mean a call entered without leaving.
    EXPECT_TRUE(api::ErrorMgr()->ProcedureNames().empty());
    EXPECT_NE(api::IniMgr()->ReadSetting("SendEmailSpooler", "Width"), IniManager::kUnknown);
}

TEST_F(EmailTest, CopiesBlindCopiesAndLineEnds) {
    Configure("starttls");
    EmailRequest request = Basic();
    request.cc_addresses = "Ann <ann@example.test>, bob@example.test";
    // Comma and semicolon both separate addresses, but the comma inside the quoted name does not:
    // "Doe, Dan" stays one recipient, so this field yields carl and dan and not three entries.
    request.bcc_addresses = "carl@example.test; \"Doe, Dan\" <dan@example.test>";
    // The three line-end styles, LF alone, CR alone and CRLF, must each arrive as one CRLF.
    // Turning LF into CRLF without looking at the character before it would double the CR of the
    // third one.
    request.text_body = "line one\nline two\rline three\r\nend";
    EXPECT_EQ(Send(request), Padded(kSuccess));
    const StoredMessage message = One("starttls");
    // The envelope lists To, then Cc, then Bcc, in the order written. Blind copies must be here to
    // be delivered at all, while the headers checked below must not give them away.
    EXPECT_EQ(message.parts["rcpt_tos"], nlohmann::json::array({"buyer@example.test", "ann@example.test",
                                                                 "bob@example.test", "carl@example.test",
                                                                 "dan@example.test"}));
    EXPECT_EQ(message.parts["headers"]["Cc"], "Ann <ann@example.test>, bob@example.test");
    EXPECT_FALSE(message.parts["headers"].contains("Bcc"));
    EXPECT_EQ(PartsOf(message, "text/plain").at(0)["text"], "line one\r\nline two\r\nline three\r\nend");
    // No bare line feed anywhere in what went out.
    for (std::size_t i = message.raw.find('\n'); i != std::string::npos; i = message.raw.find('\n', i + 1))
        ASSERT_EQ(message.raw[i - 1], '\r') << "at " << i;
}

TEST_F(EmailTest, FailuresComeBackAsBummerTextsAndSendNothing) {
    SilentServer silent;
    struct Case {
        const char* name;
        std::string server;
        Settings changes;
        std::string expected;  // the text after "Bummer! Send Failed. " starts with it
    };
    const Case cases[] = {
        {"wrong port", "plain", {{"PORT", std::to_string(UnusedPort())}}, "Failed to connect"},
        {"STARTTLS not offered", "plain", {{"TLS", "1"}}, "STARTTLS"},
        {"untrusted certificate", "starttls", {{"CAFILE", ""}}, "SSL"},
        {"wrong host name", "starttls", {{"SERVER", "127.0.0.1"}}, "SSL"},
        {"implicit TLS, untrusted", "implicit", {{"CAFILE", ""}}, "SSL"},
        {"refused password", "starttls", {{"PASSWORD", "wrong"}}, "Login denied; the server answered 535"},
        {"unknown user", "login", {{"USER", "nobody"}}, "Login denied; the server answered 535"},
        {"port 0", "plain", {{"PORT", "65536"}}, "No port to connect to"},
        {"missing CA file", "starttls", {{"CAFILE", "nowhere.pem"}}, "Cannot read the CA file nowhere.pem"},
        {"no SERVER", "plain", {{"SERVER", ""}}, "Missing setting in section [EMAIL] of the INI file: SERVER"},
        {"no PORT", "plain", {{"PORT", ""}}, "Missing setting in section [EMAIL] of the INI file: PORT"},
        {"neither", "plain", {{"SERVER", ""}, {"PORT", ""}},
         "Missing setting in section [EMAIL] of the INI file: SERVER, PORT"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts with no INI file, so a setting changed for one case cannot carry over
        // into the next. remove returns false when there was nothing to delete, which is accepted
        // here.
        ASSERT_TRUE(std::filesystem::remove(api::kIniFileName) || true);
        Configure(test.server, test.changes);
        const std::string status = Send(Basic());
        ASSERT_EQ(status.size(), kEmailStatusSize);
        // rfind with position 0 matches at the very start or not at all, so this is a prefix test.
        // The rest of the text is left open, since TLS and connection errors go on with details
        // that can differ between machines.
        EXPECT_EQ(status.rfind(std::string(kFailed) + test.expected, 0), 0u) << status;
        EXPECT_TRUE(Servers().NewMessages(test.server).empty());
    }
    // With TLS set to 1 and a server that does not offer STARTTLS, the sender has to give up and
    // must not carry on unencrypted. No MAIL command in the server's log shows that it stopped
    // before the envelope.
    EXPECT_EQ(Servers().NewCommands("plain").find("MAIL"), std::string::npos) << "sent in plain";
}

// The CA store is kept for the process, yet a CA file changed between two
// calls is read again: a CA taken out of it is no longer trusted.
TEST_F(EmailTest, ACaFileChangedBetweenTwoCallsIsReadAgain) {
    // Makes a self-signed certificate unrelated to the test servers, to stand as a CA that did not
    // sign them. The openssl command line tool has to be installed, and the files land in the
    // current folder.
    ASSERT_EQ(std::system("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=Other -days 2 "
                          "-keyout other.key -out other.pem 2>/dev/null"), 0);
    const std::string test_ca = ReadFile(Servers().CaFile());
    WriteFile("ca.pem", test_ca);
    // The settings are written once and CAFILE keeps the same name throughout, so a change can be
    // noticed from the file alone and not from a changed setting.
    Configure("starttls", {{"CAFILE", "ca.pem"}});
    struct Step {
        std::string content;
        std::string expected;  // the result starts with it
    };
    const Step steps[] = {
        {test_ca, kSuccess},
        {ReadFile("other.pem"), std::string(kFailed) + "SSL"},  // the test CA taken out
        {ReadFile("other.pem") + test_ca, kSuccess},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected);
        WriteFile("ca.pem", step.content);
        // The first call after a rewrite has to pick up the new content; the second finds the file
        // unchanged and must give the same answer from whatever was kept.
        for (int call = 0; call < 2; ++call) {
            const std::string status = Send(Basic());
            EXPECT_EQ(status.rfind(step.expected, 0), 0u) << status;
        }
    }
    // Two of the three steps trust the server and each sends twice, 2 * 2 = 4. The two refused
    // calls must have delivered nothing.
    EXPECT_EQ(Servers().NewMessages("starttls").size(), 4u);
}

TEST_F(EmailTest, TheWaitForAServerThatNeverAnswersIsBounded) {
    SilentServer silent;
    Configure("plain", {{"PORT", std::to_string(silent.Port())}});
    // Shortens the bound so that the test takes about two seconds. The 2000 ms also appear in the
    // expected error text as "2 seconds", so the two have to be changed together.
    notify::SetSendBoundForTests(std::chrono::milliseconds(2000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(Basic()), Padded(std::string(kFailed) + "The mail server did not finish within 2 seconds"));
    // The ten seconds are generous on purpose of slow machines; what matters is that the call
    // comes back by itself although the peer stays silent.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A server that takes the whole message and never answers its final dot nor
// QUIT: the call still ends inside the bound.
TEST_F(EmailTest, AServerSilentAfterTheMessageIsBoundedToo) {
    MuteAfterDataPeer peer;
    Configure("plain", {{"PORT", std::to_string(peer.Port())}, {"USER", ""}});
    notify::SetSendBoundForTests(std::chrono::milliseconds(2000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(Basic()), Padded(std::string(kFailed) + "The mail server did not finish within 2 seconds"));
    // The margin over the bound is tight here: a further wait for the answer to QUIT, added after
    // the bound has run out, must not fit into the 1500 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000 + 1500));
    // Shows that the wait ended where it was meant to: the final dot had reached the peer, so the
    // time ran out on the missing answer and not earlier in the conversation.
    EXPECT_TRUE(peer.GotDot());
}

TEST_F(EmailTest, PortKeepsItsLow16Bits) {
    // Adding a multiple of 65536 leaves the low 16 bits alone. With a server on port 2525 the
    // setting would read 196608 + 2525 = 199133, and 199133 modulo 65536 is 2525 again.
    Configure("plain", {{"PORT", std::to_string(65536 * 3 + Servers().Port("plain"))}});
    EXPECT_EQ(Send(Basic()), Padded(kSuccess));
    One("plain");
}

TEST_F(EmailTest, ABlankSenderTakesTheSettingFrom) {
    Configure("plain", {{"FROM", "Office <office@example.test>"}});
    EmailRequest request = Basic();
    // With the sender blank, the FROM setting has to supply both the bare envelope address and the
    // From header with its display name.
    request.from_address = "";
    EXPECT_EQ(Send(request), Padded(kSuccess));
    StoredMessage message = One("plain");
    EXPECT_EQ(message.parts["mail_from"], "office@example.test");
    EXPECT_EQ(message.parts["headers"]["From"], "Office <office@example.test>");

    // The FROM setting is still in place for this second send; a sender given in the request must
    // win over it.
    request.from_address = "shop@example.test";
    EXPECT_EQ(Send(request), Padded(kSuccess));
    EXPECT_EQ(One("plain").parts["mail_from"], "shop@example.test");
}

TEST_F(EmailTest, SubjectsGoOutAsOneEncodedWord) {
    Configure("plain");
    struct Case {
        std::string subject;
        std::string header;
        std::string decoded;
    };
    const Case cases[] = {
        {"Receipt 42", "=?iso-8859-1?Q?Receipt_42?=", "Receipt 42"},
        {"", "=?iso-8859-1?Q?" "?=", ""},
        {"=?utf-8?B?Q2Fmw6kgbm8uIDc=?=", "=?iso-8859-1?Q?Caf=E9_no=2E_7?=", "Café no. 7"},
        {"Caf\xE9 \xE0 la cr\xE8me", "=?iso-8859-1?Q?Caf=E9_=E0_la_cr=E8me?=", "Café à la crème"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.header);
        EmailRequest request = Basic();
        request.subject = test.subject;
        EXPECT_EQ(Send(request), Padded(kSuccess));
        const StoredMessage message = One("plain");
        // The CRLF on both sides pins the header to exactly one unfolded line. The raw text is
        // searched because a decoded header would look the same however it had been encoded.
        EXPECT_NE(message.raw.find("\r\nSubject: " + test.header + "\r\n"), std::string::npos) << message.raw;
        EXPECT_EQ(message.parts["subject_decoded"], test.decoded);
    }
}

TEST_F(EmailTest, BodiesAreCutEncodedAndArriveIntact) {
    Configure("starttls");
    std::string long_text;
    // Whole numbered lines are added until the text has at least 20000 characters, more than the
    // body limit, and the numbers make it visible where a cut fell.
    for (int i = 0; long_text.size() < 20000; ++i) long_text += "line " + std::to_string(i) + " of the long body\n";
    struct Case {
        const char* name;
        std::string text;
        std::string arrives;
        std::string encoding;
    };
    // One line of 2000 characters is over the 998 that SMTP mail allows in a line. It is plain
    // ASCII, so its length alone must bring about quoted-printable, whose soft breaks vanish again
    // on decoding.
    const std::string long_line(2000, 'x');
    // The cut to 16384 characters comes before line ends are converted, so the text that arrives
    // is longer than 16384 by one CR for each line end. In the accented row the literal is split
    // before the final e, because e is a hex digit and would otherwise be read as part of the \xDF
    // escape.
    const Case cases[] = {
        {"ASCII, short lines", "Plain text.\nTwo lines.", "Plain text.\r\nTwo lines.", "7bit"},
        {"over 16384 characters", long_text, notify::ToCrlf(long_text.substr(0, 16384)), "7bit"},
        {"accented", "Ol\xE1, se\xF1or. Gr\xFC\xDF" "e", "Olá, señor. Grüße", "quoted-printable"},
        {"a line over 998", long_line, long_line, "quoted-printable"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EmailRequest request = Basic();
        request.text_body = test.text;
        EXPECT_EQ(Send(request), Padded(kSuccess));
        const StoredMessage message = One("starttls");
        const auto text = PartsOf(message, "text/plain");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0]["text"], test.arrives);
        EXPECT_EQ(text[0]["cte"], test.encoding);
        EXPECT_EQ(text[0]["charset"], "iso-8859-1");
        // A request with no HTML body must not produce an empty HTML part next to the text.
        EXPECT_TRUE(PartsOf(message, "text/html").empty());
    }
}

TEST_F(EmailTest, HtmlWithAnEmbeddedImageAndAnAttachmentArriveByteForByte) {
    Configure("implicit");
    std::string image, attachment;
    // All 256 byte values once, including NUL, CR and LF, so any text handling along the way would
    // damage the data. These bytes are no real PNG, so the image/png type expected below has to
    // come from the file name.
    for (int i = 0; i < 256; ++i) image += static_cast<char>(i);
    // 7 shares no factor with 256, so the pattern runs through all byte values before it repeats:
    // i = 36 gives 252 and i = 37 gives 259, kept as 3. A slip in position therefore shows up as
    // different bytes.
    for (int i = 0; i < 3000; ++i) attachment += static_cast<char>((i * 7) & 0xFF);
    WriteFile("logo.png", image);
    WriteFile("invoice.pdf", attachment);
    EmailRequest request = Basic();
    // The same file is named twice, with double and with single quotes; both references have to
    // point at one shared part. The remote image and the name with no file behind it must stay as
    // written.
    request.html_body = "<p>Thank <b>you</b></p><img alt=x src=\"logo.png\"><img src='logo.png'>"
                        "<img src=\"https://example.test/remote.png\"><img src=\"missing.png\">";
    request.attachments = "invoice.pdf";
    EXPECT_EQ(Send(request), Padded(kSuccess));
    const StoredMessage message = One("implicit");
    // The nesting matters to mail readers: text and HTML are alternatives, the image belongs to
    // them as related, and the attachment stands outside at the top level. The skipped images add
    // no parts.
    EXPECT_EQ(message.parts["structure"],
              "multipart/mixed(multipart/related(multipart/alternative(text/plain,text/html),image/png),"
              "application/pdf)");
    const auto html = PartsOf(message, "text/html");
    ASSERT_EQ(html.size(), 1u);
    EXPECT_EQ(html[0]["cte"], "quoted-printable");
    const auto png = PartsOf(message, "image/png");
    ASSERT_EQ(png.size(), 1u);
    EXPECT_EQ(Unhex(png[0]["hex"]), image);
    std::string content_id = png[0]["content_id"];
    ASSERT_GT(content_id.size(), 2u);
    // Strips the angle brackets that the Content-ID header carries but a cid: reference does not:
    // "<a@b>" has five characters, and substr(1, 3) leaves "a@b".
    content_id = content_id.substr(1, content_id.size() - 2);
    const std::string html_text = html[0]["text"];
    EXPECT_NE(html_text.find("src=\"cid:" + content_id + "\""), std::string::npos) << html_text;
    EXPECT_NE(html_text.find("src='cid:" + content_id + "'"), std::string::npos) << html_text;
    EXPECT_NE(html_text.find("https://example.test/remote.png"), std::string::npos);
    EXPECT_NE(html_text.find("src=\"missing.png\""), std::string::npos);
    const auto pdf = PartsOf(message, "application/pdf");
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(pdf[0]["filename"], "invoice.pdf");
    EXPECT_EQ(Unhex(pdf[0]["hex"]), attachment);

    // One unreadable attachment fails the whole call, even though the first file in the list could
    // be read. A message must not go out with part of its attachments left out.
    request.attachments = "invoice.pdf, nothere.txt";
    EXPECT_EQ(Send(request), Padded(std::string(kFailed) + "Cannot read the attachment nothere.txt"));
    EXPECT_TRUE(Servers().NewMessages("implicit").empty());
}

// Only the HTML's own images: src of img tags and background attributes,
// inside real tags, relative names of image files that are not the library's.
TEST_F(EmailTest, OnlyTheHtmlsOwnImagesAreEmbedded) {
    Configure("plain");
    std::filesystem::create_directories("sub");
    for (const char* file : {"logo.png", "sub/pic.gif", ".hidden.png", "secret.txt"})
        WriteFile(file, "image bytes");
    const std::string absolute = (Folder() / "logo.png").string();
    // This path climbs out of the folder and back in, so it reaches the same existing logo.png. It
    // is refused for its form; a check that merely asked whether the file exists would let it
    // through.
    const std::string around = "../" + Folder().filename().string() + "/logo.png";
    struct Case {
        std::string html;
        std::vector<std::string> embedded;
    };
    // The second row has a '>' inside a quoted attribute, which must not end the tag, plus an
    // upper-case tag and an unquoted value. The rows with an empty list cover absolute and parent
    // paths, names that start with a dot, the INI file in either case, text outside tags,
    // comments, other tags and attributes, a file without an image ending, and names with a scheme
    // or a drive letter.
    const Case cases[] = {
        {"<img src=\"logo.png\">", {"logo.png"}},
        {"<IMG alt='a > b' SRC=sub/pic.gif>", {"sub/pic.gif"}},
        {"<table background=\"logo.png\"><tr><td background='sub/pic.gif'>", {"logo.png", "sub/pic.gif"}},
        {"<img src=\"" + absolute + "\">", {}},
        {"<img src=\"/etc/passwd\">", {}},
        {"<img src=\"" + around + "\">", {}},
        {"<img src=\".hidden.png\"><img src=\"./logo.png\">", {}},
        {"<img src=\"Tallowbrindsey.INI\"><img src=tallowbrindsey.ini>", {}},
        {"<p>see src=logo.png and background=logo.png</p>", {}},
        {"<p>a <b>bold</b> src=\"logo.png\"</p>", {}},
        {"<!-- <img src=\"logo.png\"> -->", {}},
        {"<script src=\"logo.png\"></script><img data-src=\"logo.png\">", {}},
        {"<img src=\"secret.txt\">", {}},
        {"<img src=\"file:logo.png\"><img src=\"C:\\logo.png\">", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.html);
        EmailRequest request = Basic();
        request.html_body = test.html;
        // Builds the message without sending it, which shows directly which files were chosen and
        // in what order, with no server involved.
        const notify::BuildResult built = notify::BuildMessage(request, request.from_address, request.to_address);
        ASSERT_TRUE(built.message) << built.error;
        std::vector<std::string> files;
        for (const auto& image : built.message->images) files.push_back(image.file);
        EXPECT_EQ(files, test.embedded);
        // When nothing is embedded the HTML must come out untouched, character for character, so a
        // refused reference is neither rewritten nor removed.
        if (test.embedded.empty()) {
            EXPECT_EQ(built.message->html_body, test.html);
        }
    }
    // What goes out: the image once, the INI file never.
    EmailRequest request = Basic();
    request.html_body = "<img src=\"logo.png\"><img src=\"Tallowbrindsey.INI\"> src=Tallowbrindsey.INI";
    EXPECT_EQ(Send(request), Padded(kSuccess));
    const StoredMessage message = One("plain");
    EXPECT_EQ(PartsOf(message, "image/png").size(), 1u);
    // The INI file holds the login password, so finding that text in the raw message would mean
    // settings had leaked into the mail.
    EXPECT_EQ(message.raw.find(SmtpServers::kPassword), std::string::npos);
}

// Display names and file names of 8-bit text go out encoded: the message is
// 7-bit and decodes back to the text.
TEST_F(EmailTest, HeadersAreSevenBitAndDecodeBack) {
    Configure("plain");
    // The name on disk holds the iso-8859-1 bytes E9 and FA, the same bytes the request carries,
    // so the file is found without any conversion of the name.
    WriteFile("caf\xE9 men\xFA.pdf", "pdf bytes");
    WriteFile("plain.pdf", "pdf bytes");
    std::string rings;  // sixty "å" in UTF-8: more than one encoded word
    for (int i = 0; i < 60; ++i) rings += "\xC3\xA5";
    struct Case {
        const char* name;
        // A pointer to member lets one table fill different fields of the request: the loop
        // applies it to a fresh basic request, so the other fields keep their usual values.
        std::string EmailRequest::*field;
        std::string value;
        const char* header;  // empty: the attachment's file name
        std::string decoded;
    };
    // Two things are tested together: 8-bit names are encoded and decode back, and a list written
    // with semicolons leaves with commas, since a semicolon does not separate addresses in a mail
    // header. The sixty letters in the Cc row must join up again without gaps where one encoded
    // word ends and the next begins.
    const Case cases[] = {
        {"From phrase", &EmailRequest::from_address, "Caf\xE9 Ol\xE9 <shop@example.test>", "From",
         "Café Olé <shop@example.test>"},
        {"quoted From phrase", &EmailRequest::from_address, "\"Se\xF1or, Shop\" <shop@example.test>", "From",
         "Señor, Shop <shop@example.test>"},
        {"To phrase and a ';' list", &EmailRequest::to_address, "J\xFCrgen <j@example.test>;b@example.test", "To",
         "Jürgen <j@example.test>, b@example.test"},
        {"Cc phrases", &EmailRequest::cc_addresses,
         "Ann <a@example.test>; Bj\xF6rn " + std::string(60, '\xE5') + " <bj@example.test>", "Cc",
         "Ann <a@example.test>, Björn " + rings + " <bj@example.test>"},
        {"ASCII ';' list", &EmailRequest::to_address, "a@example.test ;b@example.test; C <c@example.test>", "To",
         "a@example.test, b@example.test, C <c@example.test>"},
        {"attachment name", &EmailRequest::attachments, "caf\xE9 men\xFA.pdf", "", "café menú.pdf"},
        {"ASCII attachment name", &EmailRequest::attachments, "plain.pdf", "", "plain.pdf"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EmailRequest request = Basic();
        request.*test.field = test.value;
        EXPECT_EQ(Send(request), Padded(kSuccess));
        const StoredMessage message = One("plain");
        // The cast is needed where char is signed: the byte E9 would be -23 there, which is below
        // 0x80 and would pass unnoticed.
        for (const char c : message.raw) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << message.raw;
        if (*test.header) {
            EXPECT_EQ(message.parts["headers_decoded"][test.header], test.decoded) << message.raw;
            EXPECT_EQ(message.raw.find(';' + std::string(" b@")), std::string::npos);
        } else {
            const auto pdf = PartsOf(message, "application/pdf");
            ASSERT_EQ(pdf.size(), 1u);
            EXPECT_EQ(pdf[0]["filename"], test.decoded) << message.raw;
        }
    }
}

// Addresses that would end early or carry SMTP parameters are refused before
// connecting, naming the field.
TEST_F(EmailTest, HostileAddressesAreRefusedBeforeConnecting) {
    Configure("plain");
    struct Case {
        std::string EmailRequest::*field;
        std::string value;
        const char* what;
    };
    // The row with a NUL passes the length explicitly, 14 + 1 + 14 = 29, because a string built
    // from the literal alone would end after the first address and look valid. In the last row the
    // literal is split after \x7F, since the e of "example" would be taken as another hex digit.
    const Case cases[] = {
        {&EmailRequest::to_address, "a@example.test> NOTIFY=NEVER", "the recipient address"},
        {&EmailRequest::to_address, "Buyer <a@example.test> NOTIFY=NEVER>", "the recipient address"},
        {&EmailRequest::to_address, "a@example.test NOTIFY=NEVER", "the recipient address"},
        {&EmailRequest::to_address, std::string("a@example.test\0b@example.test", 29), "the recipient address"},
        {&EmailRequest::to_address, "<a@example.test", "the recipient address"},
        {&EmailRequest::to_address, "Buyer <>", "the recipient address"},
        {&EmailRequest::cc_addresses, "ok@example.test, x@example.test\t", "the copy addresses"},
        {&EmailRequest::bcc_addresses, "<b@example.test ORCPT=rfc822;x@y>", "the blind-copy addresses"},
        {&EmailRequest::from_address, "shop@example.test> SIZE=1", "the sender address"},
        {&EmailRequest::from_address, "Shop <shop@\x7F" "example.test>", "the sender address"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        EmailRequest request = Basic();
        request.*test.field = test.value;
        // The text names the field and not the value, so a refused address is not echoed back into
        // the status.
        EXPECT_EQ(Send(request), Padded(std::string(kFailed) + "Bad address in " + test.what));
    }
    EXPECT_TRUE(Servers().NewMessages("plain").empty());
    // No MAIL command in the log shows that no envelope was started for any of the ten requests,
    // which an empty mailbox alone would not prove.
    EXPECT_EQ(Servers().NewCommands("plain").find("MAIL"), std::string::npos);
}

TEST_F(EmailTest, ALineBreakInAHeaderValueIsRefused) {
    Configure("plain");
    struct Case {
        std::string EmailRequest::*field;
        const char* what;
    };
    const Case cases[] = {
        {&EmailRequest::from_address, "the sender address"},
        {&EmailRequest::to_address, "the recipient address"},
        {&EmailRequest::cc_addresses, "the copy addresses"},
        {&EmailRequest::bcc_addresses, "the blind-copy addresses"},
        {&EmailRequest::subject, "the subject"},
        {&EmailRequest::attachments, "the attachment list"},
    };
    for (const Case& test : cases) {
        // One value breaks the line with CRLF and the other with LF alone. Both must be refused,
        // since some mail software also takes a bare LF as the end of a header line. Six fields
        // with two values each make twelve refused sends.
        for (const char* injected : {"x@example.test\r\nBcc: victim@example.test", "x\nX-Injected: 1"}) {
            SCOPED_TRACE(test.what);
            EmailRequest request = Basic();
            request.*test.field = injected;
            EXPECT_EQ(Send(request), Padded(std::string(kFailed) + "Line break in " + test.what));
        }
    }
    EXPECT_TRUE(Servers().NewMessages("plain").empty());
    EXPECT_EQ(Servers().NewCommands("plain").find("MAIL"), std::string::npos);
}

TEST_F(EmailTest, AShortRequestReadsAsBlanksAndUnattended) {
    Configure("plain");
    // An empty request reads as all blanks, and the first thing found lacking is the recipient.
    EXPECT_EQ(SendEmailSpooler(""), Padded(std::string(kFailed) + "No recipient"));
    std::string request = LayOutEmailRequest(Basic());
    request[217914] = 1;  // interactive, but the text ends before the flag is whole
    // The cut keeps indexes 0 to 217915, so just two bytes of the flag are left, the first of them
    // 1. Reading those as a number would ask for the window; an incomplete flag has to count as 0,
    // and the message goes out unattended.
    EXPECT_EQ(SendEmailSpooler(std::string_view(request).substr(0, 217916)), Padded(kSuccess));
    One("plain");
}

TEST_F(EmailTest, CredentialsReachNoTraceAndNoFile) {
    Configure("starttls");
    EXPECT_EQ(Send(Basic()), Padded(kSuccess));
    // The refused password begins with the real one, so the searches below for the real password
    // also catch any place where the wrong one was written down. Accepted and refused logins are
    // both covered this way.
    Configure("starttls", {{"PASSWORD", std::string(SmtpServers::kPassword) + "-wrong"}});
    EXPECT_NE(Send(Basic()).find("535"), std::string::npos);
    for (const auto& line : TraceLines()) {
        EXPECT_EQ(line.find(SmtpServers::kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(SmtpServers::kUser), std::string::npos) << line;
    }
    // Walks the whole test folder, subfolders included, so a log or temporary file holding the
    // password is found whatever its name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder())) {
        if (entry.path().filename() == "Tallowbrindsey.INI") continue;  // where the settings live
        const std::string content = ReadFile(entry.path());
        EXPECT_EQ(content.find(SmtpServers::kPassword), std::string::npos) << entry.path();
    }
}

// ---- the transcript

class TranscriptTest : public EmailTest {
protected:
    // Sends one message with the transcript kept, on a loop of its own.
    std::string Conversation(const std::string& server, const std::string& body = "Hello") {
        Configure(server);
        platform::EventLoop loop;
        bool done = false;
        std::string outcome;
        // Both outcomes end here. The flag is set before the empty event is posted, because that
        // event wakes the loop and makes it call the function given to Run, which then sees done
        // and stops.
        const auto finish = [&](std::string how) {
            done = true;
            outcome = std::move(how);
            loop.Post({});
        };
        SmtpClient client(loop, {[&] { finish("sent"); }, [&](const std::string& error) { finish(error); }, {}});
        // Asked for before the message is queued, so the conversation is recorded from the
        // server's greeting on.
        client.SetKeepTranscript(true);
        EmailRequest request = Basic();
        request.text_body = body;
        auto built = notify::BuildMessage(request, request.from_address, request.to_address);
        client.Queue(notify::ReadEmailSettings(api::IniMgr()), std::move(*built.message));
        // The function returns true to go on, so the loop runs until finish has been called by
        // either callback.
        loop.Run([&](const platform::Event&) { return !done; });
        EXPECT_EQ(outcome, "sent");
        return client.GetTranscript().Text();
    }
};

// A separate encoder for working out what the login strings look like on the wire. It packs three
// bytes into 24 bits and cuts them into four digits of six bits: "use" gives 29, 23, 13, 37, which
// is "dXNl", and the left-over "r" gives "cg" and two padding signs, together "dXNlcg==".
std::string Base64(const std::string& text) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        unsigned value = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) value |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) value |= static_cast<unsigned char>(text[i + 2]);
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        // The third digit exists if there was a second byte and the fourth if there was a third;
        // '=' fills the gaps, so the output length is a multiple of four. Empty text gives empty
        // output.
        out += i + 1 < text.size() ? kDigits[(value >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kDigits[value & 63] : '=';
    }
    return out;
}

TEST_F(TranscriptTest, CredentialsAreMaskedInEveryFormAuthUses) {
    const std::string user = SmtpServers::kUser;
    const std::string password = SmtpServers::kPassword;
    // AUTH LOGIN sends user and password as two Base64 texts; AUTH PLAIN sends one text with NUL
    // between its parts, where the first part, the identity to act for, may be empty or repeat the
    // user. The leading NUL is built with a count, as a string made from the literal "\0" would be
    // empty.
    const std::string secrets[] = {user, password, Base64(user), Base64(password),
                                   Base64(std::string(1, '\0') + user + '\0' + password),
                                   Base64(user + '\0' + user + '\0' + password)};
    for (const auto& [server, mechanism] : {std::pair{"starttls", "AUTH PLAIN"}, std::pair{"login", "AUTH LOGIN"}}) {
        SCOPED_TRACE(server);
        const std::string transcript = Conversation(server);
        // The transcript has to open with the server's greeting, in a block of its own marked as
        // received.
        EXPECT_EQ(transcript.rfind("\r\n<<<:\r\n220 ", 0), 0u) << transcript;
        EXPECT_NE(transcript.find("\r\n>>>:\r\nSTARTTLS"), std::string::npos);
        EXPECT_NE(transcript.find("\r\n>>>:\r\n" + std::string(mechanism)), std::string::npos) << transcript;
        EXPECT_NE(transcript.find("********"), std::string::npos);
        EXPECT_NE(transcript.find("<<<:\r\n235"), std::string::npos);
        EXPECT_NE(transcript.find(">>>:\r\nMAIL FROM:<shop@example.test>"), std::string::npos);
        // The checks above show that the login took place and was recorded, so the absence of the
        // secrets here means masking and not a skipped login.
        for (const auto& secret : secrets) EXPECT_EQ(transcript.find(secret), std::string::npos) << secret;
    }
}

TEST_F(TranscriptTest, StopsGrowingAt16384Characters) {
    std::string body;
    for (int i = 0; body.size() < 40000; ++i) body += "padding line " + std::to_string(i) + "\n";
    // 16000 characters stay under the body limit, so the body is sent whole. Its more than 900
    // line ends each gain a CR, which alone carries the conversation past 16384, so the transcript
    // must stop at the limit exactly.
    const std::string transcript = Conversation("plain", body.substr(0, 16000));
    EXPECT_EQ(transcript.size(), notify::Transcript::kLimit);
}

TEST(Transcript, BlocksMaskingAndLimit) {
    notify::Transcript transcript;
    // Trailing blanks in a received text are kept, while those of the sent MAIL line at the end of
    // this sequence are dropped; the expected text below fixes both.
    transcript.Received("220 ready   \r\n", true);
    transcript.Sent("EHLO here\r\n", true);
    transcript.Sent("AUTH LOGIN\r\n", true);
    transcript.Received("334 VXNlcm5hbWU6\r\n", true);
    transcript.Sent("dXNlcg==\r\n", true);
    transcript.Received("334 UGFzc3dvcmQ6\r\n", true);
    // The password arrives in two pieces, the first not to be kept. It must not end the masking:
    // the second piece still comes out as one row of asterisks, and clear text resumes with the
    // 235 answer.
    transcript.Sent("cGFzcw", false);  // not kept, still masked state
    transcript.Sent("==\r\n", true);
    transcript.Received("235 ok\r\n", true);
    // Here the credentials follow on the command line itself, so the command name stays readable
    // and just its argument is masked. The refusal 535 ends the masking as the acceptance did.
    transcript.Sent("AUTH PLAIN AHVzZXIAcGFzcw==\r\n", true);
    transcript.Received("535 no\r\n", true);
    transcript.Sent("MAIL FROM:<a@b>   ", true);
    EXPECT_EQ(transcript.Text(),
              "\r\n<<<:\r\n220 ready   \r\n"
              "\r\n>>>:\r\nEHLO here\r\n"
              "\r\n>>>:\r\nAUTH LOGIN\r\n"
              "\r\n<<<:\r\n334 VXNlcm5hbWU6\r\n"
              "\r\n>>>:\r\n********\r\n"
              "\r\n<<<:\r\n334 UGFzc3dvcmQ6\r\n"
              "\r\n>>>:\r\n********\r\n"
              "\r\n<<<:\r\n235 ok\r\n"
              "\r\n>>>:\r\nAUTH PLAIN ********\r\n"
              "\r\n<<<:\r\n535 no\r\n"
              "\r\n>>>:\r\nMAIL FROM:<a@b>");

    notify::Transcript full;
    // One block is 14 characters, 8 for the marker and 6 for the command, so 5000 of them would
    // make 70000. 1170 blocks fill 16380 of the 16384, so the next one is cut after four
    // characters and later texts are dropped.
    for (int i = 0; i < 5000; ++i) full.Sent("NOOP\r\n", true);
    EXPECT_EQ(full.Text().size(), notify::Transcript::kLimit);
    full.Received("250 late", true);
    EXPECT_EQ(full.Text().find("250 late"), std::string::npos);
}

// ---- the parts of the message

TEST(EmailMessage, SubjectEncoding) {
    // In this encoding an underscore stands for a blank and '=' and '?' are part of the syntax, so
    // all three have to be escaped when they are meant as themselves.
    EXPECT_EQ(notify::EncodeSubject("A_b=c?d"), "=?iso-8859-1?Q?A=5Fb=3Dc=3Fd?=");
    const std::string long_subject = notify::EncodeSubject(std::string(255, 'x'));
    EXPECT_EQ(long_subject.size(), notify::kSubjectLimit);
    EXPECT_TRUE(long_subject.ends_with("xx?="));
    // Never half of a "=XX": the word ends early instead.
    const std::string accented = notify::EncodeSubject(std::string(255, '\xE9'));
    // An escape takes three characters, so the limit may fall inside one. The length can then end
    // a little below the limit, which is why this is not the equality used for plain letters.
    EXPECT_LE(accented.size(), notify::kSubjectLimit);
    EXPECT_TRUE(accented.ends_with("=E9?="));
    // The blank between two neighbouring encoded words is not part of the text. The blank before
    // "you" comes from the underscore inside the second word, so the result holds one blank and
    // not two.
    EXPECT_EQ(notify::EncodeSubject("=?iso-8859-1?Q?Hi_there?= =?iso-8859-1?Q?_you?="),
              "=?iso-8859-1?Q?Hi_there_you?=");
    // Not really encoded: kept as text.
    EXPECT_EQ(notify::EncodeSubject("=?broken?="), "=?iso-8859-1?Q?=3D=3Fbroken=3F=3D?=");
}

TEST(EmailMessage, RequestLayoutAndSettingNumbers) {
    EmailRequest request;
    request.subject = "S";
    // Longer than the body field, to show that the layout cuts the text and keeps the total size.
    // Without the cut the fields behind it would move.
    request.text_body = std::string(20000, 'b') + "   ";
    request.interactive = -2;
    const std::string text = LayOutEmailRequest(request);
    ASSERT_EQ(text.size(), kEmailRequestSize);
    // Pins the position of the subject field, which callers that lay out the text themselves
    // depend on.
    EXPECT_EQ(text[510], 'S');
    const EmailRequest read = notify::ReadEmailRequest(text);
    EXPECT_EQ(read.subject, "S");
    EXPECT_EQ(read.text_body.size(), notify::kBodyLimit);
    EXPECT_EQ(read.interactive, -2);
    // 600 characters end inside the subject field, after the S. What is there is still read, and
    // everything behind the end counts as blank or zero.
    EXPECT_EQ(notify::ReadEmailRequest(std::string_view(text).substr(0, 600)).subject, "S");
    EXPECT_EQ(notify::ReadEmailRequest(std::string_view(text).substr(0, 600)).interactive, 0);

    // Blanks around a number and a sign in front are accepted. Text that is not a number as a
    // whole gives 0, so "12ab" is not read as 12, and a setting that is absent or empty becomes 0
    // as well.
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"25", 25}, {" 587 ", 587}, {"---Unknown---", 0}, {"", 0}, {"12ab", 0}, {"-1", -1}, {"+7", 7}};
    for (const auto& [text_value, number] : numbers) EXPECT_EQ(notify::SettingNumber(text_value), number) << text_value;
}


// The reference host's "email FILE" call, run as a host runs it.
TEST_F(EmailTest, ReferenceHostSendsTheRequestOfAJsonFile) {
    Configure("plain");
    api::ShutDown();  // the host's library writes the INI file from here on
    WriteFile("request.json", R"({"FromAddress": "shop@example.test", "ToAddress": "buyer@example.test",
                                  "SubjectText": "Caf\u00e9", "TextBody": "Ol\u00e1", "Interactive": 0})");
    WriteFile("calls.txt", "email request.json\nemail missing.json\n");
    const std::string command = std::string(TB_HOST) + " calls.txt > out.txt 2> err.txt";
    EXPECT_NE(std::system(command.c_str()), 0);  // the second call fails
    // The host prints the status without its padding, so the output is the bare text and one line
    // end.
    EXPECT_EQ(ReadFile("out.txt"), std::string(kSuccess) + "\n");
    EXPECT_EQ(ReadFile("err.txt"), "tallowbrindsey: line 2: cannot read missing.json\n");
    const StoredMessage message = One("plain");
    EXPECT_EQ(message.parts["subject_decoded"], "Café");
    EXPECT_EQ(PartsOf(message, "text/plain").at(0)["text"], "Olá");
    api::StartUp();
}


TEST_F(EmailTest, WithoutADesktopAnInteractiveCallEndsAtOnce) {
    // All three variables have to go, since any one of them could still lead to a desktop on the
    // machine running the test. They stay unset for the rest of this process.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
    Configure("plain");
    EmailRequest request = Basic();
    request.interactive = 1;
    EXPECT_EQ(Send(request), Padded(std::string(kFailed) + "The e-mail window needs a desktop display"));
    EXPECT_TRUE(Servers().NewMessages("plain").empty());
    // The call ends early here, before any sending, and that path too must leave no procedure name
    // behind.
    EXPECT_TRUE(api::ErrorMgr()->ProcedureNames().empty());
}

// A host manager that throws: the two exports answer with a failure.
class ThrowingIni final : public IniManager {
public:
    explicit ThrowingIni(bool standard) : IniManager("./unused.ini"), standard_(standard) {}
    // Throws on any read, whatever the section or key. The int is not derived from std::exception,
    // so a handler for that type alone would let it pass; just a catch-all stops it.
    std::string ReadSetting(const std::string&, const std::string&) const override {
        if (standard_) throw std::runtime_error("settings unreadable");
        throw 42;
    }

private:
    bool standard_;
};

TEST_F(EmailTest, NothingThrownCrossesTheSpoolerExports) {
    ErrorManager errors;
    for (const bool standard : {true, false}) {
        SCOPED_TRACE(standard ? "std::exception" : "anything else");
        // Starts each pass from a fresh library state, so nothing set up by the fixture or by the
        // pass before stands in for the managers handed over next.
        api::ShutDown();
        api::StartUp();
        ThrowingIni ini(standard);
        // The library is given the addresses of two local objects, which must outlive its use of
        // them; errors lives through both passes, ini for just one.
        TallowbrindseyInit(&errors, &ini);
        std::string sms;
        EXPECT_NO_THROW(sms = SendSMSSpooler(MakeSmsRequest("K", "a", "1", "m")));
        EXPECT_EQ(sms.size(), kSmsStatusWidth);
        EXPECT_EQ(sms.rfind("Error: the SMS call failed", 0), 0u) << sms;
        std::string email;
        // The result must be a regular status of full width even after an exception, because
        // callers read it as a fixed-size field.
        EXPECT_NO_THROW(email = Send(Basic()));
        EXPECT_EQ(email.size(), kEmailStatusSize);
        EXPECT_EQ(email.rfind(std::string(kFailed) + "the e-mail call failed", 0), 0u) << email;
        // Takes the library down while ini still exists, then brings it up again so that the next
        // pass and the fixture's own cleanup find it running.
        api::ShutDown();
        api::StartUp();
    }
}

// A display that is named but cannot be reached: the host's process goes on,
// the call ends as it does without a display.
TEST_F(EmailTest, AnUnreachableDisplayEndsTheCallWithoutAborting) {
    // Looks for a display number with no socket under /tmp/.X11-unix, starting at 99. If X99 and
    // X100 exist, the result is 101, and connecting to :101 finds no such local socket.
    int number = 99;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    Configure("plain");
    api::ShutDown();  // the host's library writes the INI file from here on
    WriteFile("request.json", R"({"FromAddress": "shop@example.test", "ToAddress": "buyer@example.test",
                                  "SubjectText": "S", "TextBody": "T", "Interactive": 1})");
    WriteFile("calls.txt", "email request.json\n");
    struct Case {
        const char* name;
        std::string environment;
    };
    // env -u removes a variable for the child alone, so each row leaves exactly one route to a
    // desktop and that route leads nowhere. The second row also names the Qt platform outright.
    const Case cases[] = {
        {"X11", "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:" + std::to_string(number)},
        {"X11 asked for", "env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=:" + std::to_string(number)},
        {"Wayland", "env -u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY=tb-nothing-" + std::to_string(number)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string command = test.environment + " " + TB_HOST + " calls.txt > out.txt 2> err.txt";
        // The call runs in a process of its own because an abort there would otherwise take the
        // whole test run with it. Exit code 0 means the host went on to its end and handled the
        // refusal as an ordinary answer.
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile("err.txt");
        EXPECT_EQ(ReadFile("out.txt"), std::string(kFailed) + "The e-mail window needs a desktop display\n");
    }
    EXPECT_TRUE(Servers().NewMessages("plain").empty());
    api::StartUp();
}

// A peer that takes the message up to DATA and then stops reading, so the
// upload stalls halfway; afterwards it reads what is left and tells whether
// the message was ever ended.
class StallingPeer {
public:
    StallingPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname reads back which
        // one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket is listening and all members have their first values, so
        // the thread sees a complete object and a client can connect as soon as the constructor
        // returns.
        thread_ = std::thread([this] { Serve(); });
    }
    ~StallingPeer() {
        // Lets Serve leave its waiting loop; without this the join would not return when a test
        // ends before calling Release.
        release_ = true;
        thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    bool InData() const { return in_data_; }
    void Release() { release_ = true; }
    bool Ended() {
        // Joining first makes the answer final, as the peer has then read to the end of the
        // connection. Release must come before, and the client must have closed its side, or the
        // join keeps waiting.
        thread_.join();
        // A thread that has been joined cannot be joined again, and the destructor does so
        // unconditionally. The empty thread gives it something to join.
        thread_ = std::thread([] {});
        return ended_;
    }

private:
    void Serve() {
        // Takes a single connection and blocks until it comes, so a test has to connect before the
        // peer is joined or destroyed.
        const int peer = ::accept(listener_, nullptr, nullptr);
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the test process.
        const auto say = [peer](const std::string& line) { ::send(peer, line.data(), line.size(), MSG_NOSIGNAL); };
        say("220 stalling peer\r\n");
        std::string input;
        char buffer[4096];
        while (!in_data_) {
            const auto n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            input.append(buffer, n);
            // TCP keeps no message borders, so one read may hold several commands or half of one.
            // Complete lines are taken off the front and the remainder waits in input for the next
            // read.
            for (auto end = input.find("\r\n"); end != std::string::npos; end = input.find("\r\n")) {
                const std::string command = input.substr(0, end);
                input.erase(0, end + 2);
                if (command.starts_with("DATA")) {
                    say("354 go ahead\r\n");
                    in_data_ = true;
                } else {
                    // A bare 250 also answers EHLO, so the client sees a server that offers
                    // neither STARTTLS nor a login.
                    say("250 ok\r\n");
                }
            }
        }
        while (!release_) ::usleep(10'000);
        // Whatever came in behind the DATA line already belongs to the message, so it is carried
        // over into the search for the ending.
        std::string data = input;
        for (;;) {
            const auto n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            data.append(buffer, n);
            // The ending is five characters long and may be split between two reads. With the last
            // eight kept, "\r\n." from one read and "\r\n" from the next still join up into a
            // match.
            if (data.size() > 8) data.erase(0, data.size() - 8);  // only the end matters
            if (data.ends_with("\r\n.\r\n")) ended_ = true;
        }
        ::close(peer);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    // The three flags are shared between the serving thread and the test's thread without a lock,
    // so they have to be atomic.
    std::atomic<bool> in_data_{false};
    std::atomic<bool> release_{false};
    std::atomic<bool> ended_{false};
};

TEST_F(EmailTest, DroppingAMessageHalfwayNeverEndsIt) {
    StallingPeer peer;
    // USER is empty because this peer announces no login; with a user set the conversation might
    // not get as far as DATA.
    Configure("plain", {{"PORT", std::to_string(peer.Port())}, {"USER", ""}});
    // Larger than what the sockets buffer, so the upload is still going.
    WriteFile("big.bin", std::string(24 << 20, 'z'));
    // The attachment is 24 * 1048576 = 25165824 bytes, and Base64 makes it a third larger still on
    // the wire.
    EmailRequest request = Basic();
    request.attachments = "big.bin";
    auto built = notify::BuildMessage(request, request.from_address, request.to_address);
    ASSERT_TRUE(built.message);

    platform::EventLoop loop;
    std::string outcome;
    notify::SmtpClient client(loop, {[&] { outcome = "sent"; }, [&](const std::string& error) { outcome = error; }, {}});
    client.Queue(notify::ReadEmailSettings(api::IniMgr()), std::move(*built.message));
    std::chrono::steady_clock::duration drop_took{};
    // Polls every 10 ms until the peer has accepted DATA, setting its own timer again each time.
    // It refers to itself by reference, so it has to be a named std::function that lives until the
    // loop has ended.
    std::function<void()> watch = [&] {
        if (!peer.InData()) {
            loop.AddTimer(std::chrono::milliseconds(10), watch);
            return;
        }
        // Give the upload time to fill the buffers, then drop it.
        loop.AddTimer(std::chrono::milliseconds(200), [&] {
            const auto start = std::chrono::steady_clock::now();
            client.Drop();
            drop_took = std::chrono::steady_clock::now() - start;
            // The function given to Run returns false for the first event it gets, so this posted
            // event is what ends the loop. It is posted after Drop, so the loop is still running
            // while the client lets go of the connection.
            loop.Post({});
        });
    };
    loop.AddTimer(std::chrono::milliseconds(10), watch);
    loop.Run([](const platform::Event&) { return false; });
    // The peer starts reading again once the drop is over, so it could not have helped the upload
    // along. It then drains what the sockets still held and looks at how that ends.
    peer.Release();
    // Drop must not wait for the stalled upload to finish, nor for an answer from a peer that has
    // stopped reading.
    EXPECT_LT(drop_took, std::chrono::seconds(2));
    EXPECT_FALSE(client.Busy());
    EXPECT_EQ(outcome, "");  // dropped messages report nothing
    // A final dot after half a message would make a server accept and deliver the torn text as
    // complete. Closing without it tells the server to discard what it has.
    EXPECT_FALSE(peer.Ended()) << "the dropped message was ended as if whole";
}

}  // namespace
}  // namespace tallowbrindsey::testing
