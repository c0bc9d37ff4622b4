/*
 * Runs one HTTP GET with libcurl and returns its outcome. perform() sets the options in
 * configure(), then transfer() drives the easy handle through a multi handle, so that abort() can
 * wake the wait from another thread. While it runs, libcurl calls the static functions in Handles,
 * which pass body data, header lines and progress to the CurlGet given as their user pointer. The
 * body, reason, status and error gather in outcome_, which is moved out at the end; an aborted
 * transfer gives no outcome.
 */
#include "platform/net/CurlGet.h"

#include <curl/curl.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool readWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return !in.bad();
}

// A line break inside a name or value would end the header early and turn the rest into a header
// of its own.
bool holdsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// libcurl sends "Name;" for a header whose value is empty; "Name:" would drop the header.
std::string headerLine(const NameValue& header) {
    return header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
}

// curl_easy_setopt is variadic and reads a long for these options; a plain 1 would be passed as an
// int.
constexpr long kCurlYes = 1;

}  // namespace

struct CurlGet::Handles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    // libcurl keeps the pointer and does not copy the list, so it is freed only after the easy
    // handle is gone.
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Handles() {
        // The easy handle leaves the multi handle before either is cleaned up, the order libcurl
        // asks for.
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        const std::size_t bytes = size * count;
        // A count other than the one offered makes libcurl stop with a write error.
        return static_cast<CurlGet*>(self)->received(data, bytes) ? bytes : 0;
    }
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        static_cast<CurlGet*>(self)->statusLine(std::string_view(data, size * count));
        return size * count;
    }
    // The result works the other way round from onBody: 0 goes on and 1 ends the transfer.
    static int onProgress(void* self, curl_off_t total, curl_off_t loaded, curl_off_t, curl_off_t) {
        const auto toSize = [](curl_off_t n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; };
        return static_cast<CurlGet*>(self)->progressed(toSize(loaded), toSize(total)) ? 0 : 1;
    }
};

CurlGet::CurlGet(HttpRequest request, HttpSettings settings, Progress progress)
    : request_(std::move(request)), settings_(std::move(settings)), progress_(std::move(progress)) {
    initialiseCurlOnce();
    handles_ = std::make_unique<Handles>();
}

CurlGet::~CurlGet() = default;

void CurlGet::abort() {
    // Set before the wake-up, so the worker finds the flag when its poll returns.
    aborted_ = true;
    // Thread-safe by design: ends the worker's curl_multi_poll at once.
    if (handles_->multi) curl_multi_wakeup(handles_->multi);
}

// For one call per object: the outcome is moved out, and a second call would append the headers
// again. No value means aborted; other failures come as an Outcome with error set.
std::optional<CurlGet::Outcome> CurlGet::perform() {
    if (!handles_->easy || !handles_->multi) {
        outcome_.error = "cannot create an HTTP transfer";
        return std::move(outcome_);
    }
    if (!configure(outcome_)) return std::move(outcome_);
    return transfer();
}

bool CurlGet::configure(Outcome& outcome) {
    CURL* easy = handles_->easy;
    for (const NameValue& header : request_.headers) {
        if (header.name.empty() || holdsLineBreak(header.name) || holdsLineBreak(header.value)) {
            outcome.error = "invalid request header \"" + header.name + "\"";
            return false;
        }
        handles_->headers = curl_slist_append(handles_->headers, headerLine(header).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, kCurlYes);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handles_->headers);
    // Redirects are held to the same two schemes, so none can lead to a file: URL.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, kCurlYes);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(settings_.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds here, so the time is rounded up: 1500 ms gives 2, and 1 ms gives
    // 1 and not 0, which would turn the check off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((settings_.stallTimeoutMs + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, kCurlYes);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Worker threads must not get signals; a resolver still running must not delay abort().
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, kCurlYes);
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, kCurlYes);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, handles_->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Handles::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Handles::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Handles::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Progress reports are off by default, and onProgress would not be called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    return trustExtraAuthorities(outcome);
}

// CURLOPT_CAINFO would replace the system's authorities; the extra file adds to them, so
// the transfer gets one bundle holding both.
bool CurlGet::trustExtraAuthorities(Outcome& outcome) {
    if (settings_.extraCaFile.empty()) return true;
    std::string extra;
    if (!readWholeFile(settings_.extraCaFile, extra)) {
        outcome.error = "cannot read the extra CA file " + settings_.extraCaFile;
        return false;
    }
    std::string bundle;
    char* systemBundle = nullptr;
    if (curl_easy_getinfo(handles_->easy, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle)
        readWholeFile(systemBundle, bundle);
    // The line feed keeps a bundle that lacks a final one from running into the first line of the
    // extra file.
    bundle += "\n" + extra;
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    curl_easy_setopt(handles_->easy, CURLOPT_CAINFO_BLOB, &blob);
    return true;
}

std::optional<CurlGet::Outcome> CurlGet::transfer() {
    CURLM* multi = handles_->multi;
    curl_multi_add_handle(multi, handles_->easy);
    int running = 1;
    while (running > 0 && !aborted_) {
        const CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK) {
            outcome_.error = curl_multi_strerror(code);
            return std::move(outcome_);
        }
        // Returns on socket activity, on the wake-up from abort(), or after about a second at the
        // latest.
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    if (aborted_) return std::nullopt;

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    // Asked before result, where a body refused by received() shows merely as a write error.
    if (bodyTooLarge_) {
        outcome_.error = "the body is larger than the limit of " + std::to_string(request_.maxBodyBytes) + " bytes";
        outcome_.body.clear();
        return std::move(outcome_);
    }
    if (result != CURLE_OK) {
        outcome_.error = handles_->errorText[0] ? handles_->errorText : curl_easy_strerror(result);
        return std::move(outcome_);
    }
    long status = 0;
    curl_easy_getinfo(handles_->easy, CURLINFO_RESPONSE_CODE, &status);
    outcome_.status = static_cast<int>(status);
    // Set for error statuses too: a 404 is a completed transfer with status 404.
    outcome_.transferred = true;
    return std::move(outcome_);
}

bool CurlGet::received(const char* data, std::size_t size) {
    if (aborted_) return false;
    // A limit of 0 means none. With a limit of 100 and 90 bytes held, 10 more fit and 11 are
    // refused before they are stored.
    if (request_.maxBodyBytes != 0 && outcome_.body.size() + size > request_.maxBodyBytes) {
        bodyTooLarge_ = true;
        return false;
    }
    outcome_.body.insert(outcome_.body.end(), data, data + size);
    return true;
}

// Keeps the reason phrase of the latest status line ("HTTP/1.1 404 Not Found"); after a
// redirect the final response's line comes last.
void CurlGet::statusLine(std::string_view line) {
    if (!line.starts_with("HTTP/")) return;
    const auto firstSpace = line.find(' ');
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason starts at 13; a line
    // without a second space gives an empty reason.
    const auto secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    std::string_view reason = secondSpace == std::string_view::npos ? "" : line.substr(secondSpace + 1);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.remove_suffix(1);
    outcome_.reason = reason;
}

bool CurlGet::progressed(std::uint64_t loaded, std::uint64_t total) {
    if (aborted_) return false;
    // The body of a redirect being followed, or of an error page, is not the caller's
    // download: a caller that waits for progress must not take an error for a transfer.
    long status = 0;
    curl_easy_getinfo(handles_->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300) return true;
    // libcurl calls this often, also when nothing has moved; repeats are not passed on.
    if (loaded == reportedLoaded_ && total == reportedTotal_) return true;
    reportedLoaded_ = loaded;
    reportedTotal_ = total;
    if (progress_) progress_(loaded, total);
    return true;
}

}  // namespace platform
