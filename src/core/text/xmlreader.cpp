#include "core/text/xmlreader.h"

#include "core/support/error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include <expat.h>
#include <zlib.h>

namespace core {

namespace {

/// Bytes handed to the parser at a time: large enough for the parser's speed, small enough for
/// a streamed read to stop soon after the elements it waits for.
constexpr int kBlock = 256 * 1024;

} // namespace

const char* xmlAttribute(const char* const* attributes, std::string_view name)
{
    for (const char* const* a = attributes; *a; a += 2)
        if (name == a[0])
            return a[1];
    return nullptr;
}

struct XmlReader::Source {
    gzFile file = nullptr; // reads a plain file as it is and a gzip file decompressed
    std::string text;
    std::size_t position = 0;

    ~Source()
    {
        if (file)
            gzclose(file);
    }

    /// Up to `n` bytes into `buffer`; 0 at the end. Throws core::Error when the file cannot be read.
    int read(char* buffer, int n, const std::string& origin)
    {
        if (!file) {
            const std::size_t k = std::min(static_cast<std::size_t>(n), text.size() - position);
            std::memcpy(buffer, text.data() + position, k);
            position += k;
            return static_cast<int>(k);
        }
        const int k = gzread(file, buffer, static_cast<unsigned>(n));
        if (k < 0) {
            int code = 0;
            const char* message = gzerror(file, &code);
            throw Error(origin, 0, 0,
                        std::string("cannot read the file (") +
                            (code == Z_ERRNO ? std::strerror(errno) : message) + ")");
        }
        return k;
    }
};

struct XmlReader::Parser {
    XML_Parser p = nullptr;
    XmlHandler* handler = nullptr;
    std::exception_ptr fault; // thrown by the handler, carried across the parser's C frames
    bool stopped = false;     // the reader was told to stop

    Parser() : p(XML_ParserCreate(nullptr))
    {
        if (!p)
            throw std::bad_alloc();
        XML_SetUserData(p, this);
        XML_SetElementHandler(p, &Parser::onStart, &Parser::onEnd);
    }
    ~Parser() { XML_ParserFree(p); }

    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        deliver(data, [&](XmlHandler& h) { h.start(name, attributes); });
    }
    static void onEnd(void* data, const XML_Char* name)
    {
        deliver(data, [&](XmlHandler& h) { h.end(name); });
    }
    template <class F> static void deliver(void* data, F&& f)
    {
        auto* self = static_cast<Parser*>(data);
        // The parser may still deliver an element after it was stopped: nothing goes to the
        // handler after a stop, and the first fault is the one to report.
        if (self->fault || self->stopped)
            return;
        try {
            f(*self->handler);
        } catch (...) {
            self->fault = std::current_exception();
            XML_StopParser(self->p, XML_FALSE);
        }
    }
};

XmlReader::XmlReader(const std::filesystem::path& path)
    : origin_(path.string()), source_(std::make_unique<Source>()), parser_(std::make_unique<Parser>())
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Error(origin_, 0, 0, "cannot open the file (it is a folder)");
    source_->file = gzopen(origin_.c_str(), "rb");
    if (!source_->file)
        throw Error(origin_, 0, 0, std::string("cannot open the file (") + std::strerror(errno) + ")");
    gzbuffer(source_->file, kBlock);
    const auto n = std::filesystem::file_size(path, ec);
    size_ = ec ? 0 : static_cast<std::int64_t>(n);
}

XmlReader::XmlReader(std::string text, std::string origin)
    : origin_(std::move(origin)), source_(std::make_unique<Source>()), parser_(std::make_unique<Parser>())
{
    size_ = static_cast<std::int64_t>(text.size());
    source_->text = std::move(text);
}

XmlReader::~XmlReader() = default;

bool XmlReader::next(XmlHandler& handler)
{
    if (finished_ || stopped_)
        return false;
    parser_->handler = &handler;
    void* buffer = XML_GetBuffer(parser_->p, kBlock);
    if (!buffer)
        throw std::bad_alloc();
    const int n = source_->read(static_cast<char*>(buffer), kBlock, origin_);
    const bool last = n == 0;
    const XML_Status status = XML_ParseBuffer(parser_->p, n, last ? XML_TRUE : XML_FALSE);
    if (parser_->fault) {
        finished_ = true;
        std::rethrow_exception(std::exchange(parser_->fault, nullptr));
    }
    if (stopped_)
        return false;
    if (status == XML_STATUS_ERROR) {
        finished_ = true;
        throwParserError();
    }
    finished_ = last;
    return !last;
}

void XmlReader::stop()
{
    stopped_ = true;
    parser_->stopped = true;
    XML_StopParser(parser_->p, XML_FALSE);
}

void XmlReader::throwParserError() const
{
    throw Error(origin_, line(), column(),
                std::string("malformed XML (") + XML_ErrorString(XML_GetErrorCode(parser_->p)) + ")");
}

long XmlReader::line() const
{
    return static_cast<long>(XML_GetCurrentLineNumber(parser_->p));
}

long XmlReader::column() const
{
    return static_cast<long>(XML_GetCurrentColumnNumber(parser_->p)) + 1;
}

void XmlReader::fail(const std::string& text) const
{
    throw Error(origin_, line(), column(), text);
}

std::int64_t XmlReader::consumed() const
{
    if (source_->file)
        return static_cast<std::int64_t>(gzoffset(source_->file));
    return static_cast<std::int64_t>(source_->position);
}

std::string xmlRootElement(const std::filesystem::path& path)
{
    struct Root : XmlHandler {
        XmlReader* reader = nullptr;
        std::string name;
        void start(std::string_view n, const char* const*) override
        {
            name.assign(n);
            reader->stop();
        }
    };
    try {
        XmlReader reader(path);
        Root root;
        root.reader = &reader;
        // The first element comes within the first blocks; a file that has none by then is
        // not one of ours.
        for (int i = 0; i < 4 && root.name.empty() && reader.next(root); ++i) {
        }
        return root.name;
    } catch (const Error&) {
        return {};
    }
}

} // namespace core
