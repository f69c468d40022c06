// The console composer's sources opened for the streamed readers.
#include <windows.h>
#include <io.h>

#include <cstring>

#include "composer/console/report.h"
#include "composer/console/streamed.h"

namespace {

// The largest row, strip or tile a reader may hold at a time.
const size_t kMaxReaderBytes = 256u << 20;

// The picture at path opened for a reader: nullptr when it cannot be
// opened (the codec then says so as before).
RowReader *OpenPictureFile(const wchar_t *path, FILE **file, ReaderOutcome *outcome)
{
    *file = _wfopen(path, L"rb");
    // The reason stays unset here; the caller copies an outcome only when its verdict is
    // READER_UNSUPPORTED.
    if (!*file) {
        outcome->verdict = READER_NOT_OURS;
        return nullptr;
    }
    const long long bytes = _filelengthi64(_fileno(*file));
    RowReader *reader = OpenRowReader(*file, bytes, kMaxReaderBytes, outcome);
    // Without a reader the file is closed at once and its pointer cleared, so that
    // CloseStreamedSource does not close it a second time.
    if (!reader) {
        std::fclose(*file);
        *file = nullptr;
    }
    return reader;
}

} // namespace

int ReportReaderRefusal(const wchar_t *path, const ReaderOutcome &outcome)
{
    const std::string name = ShownName(path);
    switch (outcome.verdict) {
    case READER_TRUNCATED: return Report(EXIT_BAD_INPUT, "%s is truncated: %s", name.c_str(), outcome.reason);
    case READER_TOO_LARGE: return Report(EXIT_TOO_LARGE, "%s is too large: %s", name.c_str(), outcome.reason);
    default: return Report(EXIT_BAD_INPUT, "cannot read %s: %s", name.c_str(), outcome.reason);
    }
}

int OpenStreamedSource(const ComposeJob &job, StreamedSource *source, ReaderOutcome *declined)
{
    // Cleared before any return, so CloseStreamedSource can run on a source that is only partly
    // opened or has no feed yet.
    std::memset(source, 0, sizeof *source);
    source->declinedIndex = -1;
    declined->verdict = READER_NOT_OURS;
    declined->reason[0] = 0;
    if (job.inputCount > MAX_FEED_PICTURES) return STREAMED_TO_CODEC;
    // The readers stay in this local array until every picture has passed; on failure they are
    // closed here while source->readers is still null, so none is closed twice.
    RowReader *readers[MAX_FEED_PICTURES] = {};
    int code = 0, width = 0, height = 0;
    for (int i = 0; i < job.inputCount && code == 0; ++i) {
        ReaderOutcome outcome;
        readers[i] = OpenPictureFile(job.inputs[i], &source->files[i], &outcome);
        // Counted before the reader is checked, so cleanup covers every file slot touched so far.
        source->count = i + 1;
        if (!readers[i]) {
            // One picture left to the codec sends the whole job there, even if earlier ones
            // opened. Only READER_UNSUPPORTED records a reason and an index; other verdicts end
            // the run with an exit code.
            const int toCodec = outcome.verdict == READER_NOT_OURS || outcome.verdict == READER_UNSUPPORTED;
            if (toCodec && outcome.verdict == READER_UNSUPPORTED) {
                *declined = outcome;
                source->declinedIndex = i;
            }
            code = toCodec ? STREAMED_TO_CODEC : ReportReaderRefusal(job.inputs[i], outcome);
            break;
        }
        int w, h;
        ReaderSize(readers[i], &w, &h);
        if (i == 0) {
            width = w;
            height = h;
        } else if (w != width || h != height) {
            code = Report(EXIT_BAD_INPUT, "%s is %d x %d, %s %d x %d: the pictures must be of one size",
                          ShownName(job.inputs[i]).c_str(), w, h, ShownName(job.inputs[0]).c_str(), width, height);
        }
    }
    // Multiplied in 64 bits, since the strip can pass an int: 64 pictures of 40,000,000 columns
    // make 2,560,000,000. The int product stored in source->width below depends on this check.
    if (code == 0 && (long long)job.inputCount * width > 0x7FFFFFFF)
        code = Report(EXIT_TOO_LARGE, "%s: %lld x %d pixels are more than this process can hold",
                      ShownName(job.inputs[0]).c_str(), (long long)job.inputCount * width, height);
    if (code != 0) {
        for (int i = 0; i < job.inputCount; ++i) CloseRowReader(readers[i]);
        CloseStreamedSource(source);
        return code;
    }
    for (int i = 0; i < job.inputCount; ++i) source->readers[i] = readers[i];
    source->width = job.inputCount * width;
    source->height = height;
    return 0;
}

int StartSourceFeed(StreamedSource *source)
{
    // On failure the readers still belong to source, and CloseStreamedSource closes them.
    if (OpenSourceFeed(source->readers, source->count, kFeedBudgetBytes, &source->feed) != 0)
        return 1;
    std::memset(source->readers, 0, sizeof source->readers);   // the feed's now
    return 0;
}

void CloseStreamedSource(StreamedSource *source)
{
    // Readers go before the files they were opened on. They are either in the feed or in
    // source->readers, depending on whether StartSourceFeed succeeded.
    CloseSourceFeed(&source->feed);
    for (int i = 0; i < source->count; ++i) CloseRowReader(source->readers[i]);
    for (int i = 0; i < source->count; ++i)
        if (source->files[i]) std::fclose(source->files[i]);
    // Kept across the clearing because ReadPictures passes it to the codec after a failed open has
    // already closed the source.
    const int declinedIndex = source->declinedIndex;
    std::memset(source, 0, sizeof *source);
    source->declinedIndex = declinedIndex;
}
