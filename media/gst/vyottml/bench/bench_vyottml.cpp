// Cues per second of vyottml, of GStreamer's ttmlparse on the same input in the same run, and of
// a floor that only parses with libxml2 and walks the paragraphs. Inputs: one document of 250,
// 1000 and 10,000 paragraphs, in one buffer and in 1 KB buffers, and 10,000 one-paragraph
// documents back to back. The closing table gives the ratios.
#include <benchmark/benchmark.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Builds each input shape in memory once, then times three ways of reading it and prints their
// rates side by side. main registers a benchmark per engine and shape, passing a pointer into the
// vector that shapes() owns. runElement and runFloor do the timed work and return a count, which
// the vyottml and floor benchmarks check against the paragraphs put in, so lost cues cannot pass
// for speed. setCueRate publishes a counter that RatioReporter collects during the runs, so
// printRatios has to come after them.
extern "C" void gst_plugin_vyottml_register(void);

namespace {

struct Input {
    std::string stream;
    std::vector<std::pair<size_t, size_t>> documents;  // offset, length
    size_t paragraphs = 0;
};

std::string clock(unsigned seconds, unsigned millis) {
    char text[32];
    snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", seconds / 3600, seconds / 60 % 60,
             seconds % 60, millis);
    return text;
}

// Adds one complete document whose paragraph i starts at second i and lasts half a second, so i =
// 75 runs from 00:01:15.000 to 00:01:15.500. The number in first lets documents placed back to
// back keep increasing times.
void appendDocument(Input& input, size_t paragraphs, size_t first) {
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\" "
        "xmlns:tts=\"http://www.w3.org/ns/ttml#styling\"><head><styling><style xml:id=\"s1\" "
        "tts:fontWeight=\"bold\"/></styling><layout><region xml:id=\"r1\" tts:origin=\"10% 80%\" "
        "tts:textAlign=\"center\"/></layout></head><body><div>";
    for (size_t i = first; i < first + paragraphs; ++i) {
        const unsigned s = static_cast<unsigned>(i);
        doc += "<p begin=\"" + clock(s, 0) + "\" end=\"" + clock(s, 500) +
               "\" region=\"r1\">Line " + std::to_string(i) +
               " <span style=\"s1\">styled</span><br/>second line</p>";
    }
    doc += "</div></body></tt>\n";
    input.documents.emplace_back(input.stream.size(), doc.size());
    input.stream += doc;
    input.paragraphs += paragraphs;
}

Input oneDocument(size_t paragraphs) {
    Input input;
    appendDocument(input, paragraphs, 0);
    return input;
}

Input smallDocuments(size_t count) {
    Input input;
    for (size_t i = 0; i < count; ++i) appendDocument(input, 1, i);
    return input;
}

// A marker, not a size: runElement replaces it with the length of the stream, since a step of 0
// would never advance.
constexpr size_t kWhole = 0;
constexpr size_t kKilobyte = 1024;

// One row per input shape: name, input, buffer size, and whether ttmlparse runs on it (it needs
// far more than an hour for 10,000 paragraphs in one document).
#define VYOTTML_BENCH_SHAPES(X)                                   \
    X(doc250_whole, oneDocument(250), kWhole, true)               \
    X(doc250_1k, oneDocument(250), kKilobyte, true)               \
    X(doc1000_whole, oneDocument(1000), kWhole, true)             \
    X(doc1000_1k, oneDocument(1000), kKilobyte, true)             \
    X(doc10000_whole, oneDocument(10000), kWhole, false)          \
    X(doc10000_1k, oneDocument(10000), kKilobyte, false)          \
    X(small10000_1k, smallDocuments(10000), kKilobyte, true)

struct Shape {
    const char* name;
    Input input;
    size_t bufferSize;
    bool withTtmlparse;
};

// Built on the first call and kept until the program ends. Registered benchmarks hold pointers to
// the elements, so the vector must not grow after main has registered them.
std::vector<Shape>& shapes() {
    static std::vector<Shape> all = {
#define MAKE_SHAPE(name, input, size, ttmlparse) {#name, input, size, ttmlparse},
        VYOTTML_BENCH_SHAPES(MAKE_SHAPE)
#undef MAKE_SHAPE
    };
    return all;
}

// Pushes the stream through a fresh element, then EOS; returns the buffers it gave. Setting
// the harness up and down is not part of the time.
size_t runElement(benchmark::State& state, const char* factory, const Shape& shape) {
    state.PauseTiming();
    GstHarness* h = gst_harness_new(factory);
    gst_harness_set_src_caps_str(h, "application/ttml+xml");
    state.ResumeTiming();
    const std::string& stream = shape.input.stream;
    const size_t piece = shape.bufferSize == kWhole ? stream.size() : shape.bufferSize;
    for (size_t at = 0; at < stream.size(); at += piece) {
        const size_t n = std::min(piece, stream.size() - at);
        // Wraps the stream's bytes without a copy and with no free function, so no copying counts
        // in the time and the shape must outlive the buffer. Read-only memory keeps an element
        // from writing into input that later iterations use again.
        GstBuffer* buf = gst_buffer_new_wrapped_full(
            GST_MEMORY_FLAG_READONLY, const_cast<char*>(stream.data() + at), n, 0, n, nullptr,
            nullptr);
        gst_harness_push(h, buf);
    }
    gst_harness_push_event(h, gst_event_new_eos());
    size_t buffers = 0;
    // This does not wait: vyottml pushes its cues from within the push calls above, so they are
    // queued by now. Pulling and freeing them is part of the time.
    while (GstBuffer* buf = gst_harness_try_pull(h)) {
        ++buffers;
        gst_buffer_unref(buf);
    }
    state.PauseTiming();
    gst_harness_teardown(h);
    state.ResumeTiming();
    return buffers;
}

// The least any converter must do: parse each document and read each paragraph's times and text.
size_t runFloor(const Shape& shape) {
    size_t paragraphs = 0;
    for (const auto& [offset, length] : shape.input.documents) {
        xmlDoc* doc = xmlReadMemory(shape.input.stream.data() + offset, static_cast<int>(length),
                                    "floor", nullptr, XML_PARSE_NONET);
        xmlNode* root = xmlDocGetRootElement(doc);
        for (xmlNode* body = root->children; body != nullptr; body = body->next) {
            if (body->type != XML_ELEMENT_NODE || strcmp((const char*)body->name, "body") != 0) continue;
            for (xmlNode* div = body->children; div != nullptr; div = div->next) {
                for (xmlNode* p = div->children; p != nullptr; p = p->next) {
                    if (p->type != XML_ELEMENT_NODE) continue;
                    xmlChar* begin = xmlGetProp(p, BAD_CAST "begin");
                    xmlChar* end = xmlGetProp(p, BAD_CAST "end");
                    xmlChar* text = xmlNodeGetContent(p);
                    benchmark::DoNotOptimize(text);
                    xmlFree(begin);
                    xmlFree(end);
                    xmlFree(text);
                    ++paragraphs;
                }
            }
        }
        xmlFreeDoc(doc);
    }
    return paragraphs;
}

// The counter holds the cues of one iteration; the library multiplies by the iterations and
// divides by the time, so 250 cues over 40 iterations in half a second give 20,000 per second.
// Call it after the loop, when the iteration count is final.
void setCueRate(benchmark::State& state, const Shape& shape) {
    state.counters["cues_per_s"] = benchmark::Counter(
        static_cast<double>(shape.input.paragraphs), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * shape.input.stream.size()));
}

void benchVyottml(benchmark::State& state, const Shape* shape) {
    for (auto _ : state) {
        if (runElement(state, "vyottml", *shape) != shape->input.paragraphs) {
            state.SkipWithError("vyottml gave a different number of cues");
            return;
        }
    }
    setCueRate(state, *shape);
}

// The count is kept from being optimized away but not compared with the input; the rate is per
// paragraph put in, whatever number of buffers comes out.
void benchTtmlparse(benchmark::State& state, const Shape* shape) {
    for (auto _ : state) benchmark::DoNotOptimize(runElement(state, "ttmlparse", *shape));
    setCueRate(state, *shape);
}

void benchFloor(benchmark::State& state, const Shape* shape) {
    for (auto _ : state) {
        if (runFloor(*shape) != shape->input.paragraphs) {
            state.SkipWithError("the floor read a different number of paragraphs");
            return;
        }
    }
    setCueRate(state, *shape);
}

// Keeps every run's cue rate for the closing table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("cues_per_s");
            if (it != run.counters.end() && !run.error_occurred) {
                // function_name leaves out suffixes such as the iteration count, so a ttmlparse
                // run limited to one pass is still found under the engine and shape name that
                // printRatios looks up.
                rates_[run.run_name.function_name] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        printf("\n%-16s %14s %14s %14s %10s %12s\n", "input", "vyottml cue/s", "libxml2 cue/s",
               "ttmlparse c/s", "floor/vy", "vy/ttmlparse");
        for (const Shape& shape : shapes()) {
            const double vy = rate("vyottml/", shape.name);
            const double floor = rate("libxml2_floor/", shape.name);
            const double tp = rate("ttmlparse/", shape.name);
            // Ratios are formed only when their divisor is above 0. Rates of 200,000 for the
            // floor, 100,000 for vyottml and 400 for ttmlparse give 2.00 and 250.0000, the latter
            // cut to eight characters. The temporary strings live until printf returns.
            printf("%-16s %14.0f %14.0f %14s %10.2f %12s\n", shape.name, vy, floor,
                   tp > 0 ? std::to_string(static_cast<long>(tp)).c_str() : "-",
                   vy > 0 ? floor / vy : 0.0,
                   tp > 0 ? std::to_string(vy / tp).substr(0, 8).c_str() : "-");
        }
    }

private:
    double rate(const std::string& engine, const std::string& shape) const {
        auto it = rates_.find(engine + shape);
        return it == rates_.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    gst_plugin_vyottml_register();
    GstElementFactory* factory = gst_element_factory_find("ttmlparse");
    const bool haveTtmlparse = factory != nullptr;
    if (factory != nullptr) {
        gst_object_unref(factory);
    } else {
        fprintf(stderr, "ttmlparse not found (gstreamer1.0-plugins-bad); its column stays empty\n");
    }
    // Taken by reference, since the address of each shape goes to its benchmarks, which run after
    // this loop has ended.
    for (Shape& shape : shapes()) {
        benchmark::RegisterBenchmark((std::string("vyottml/") + shape.name).c_str(), benchVyottml,
                                     &shape)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("libxml2_floor/") + shape.name).c_str(),
                                     benchFloor, &shape)
            ->Unit(benchmark::kMillisecond);
        if (shape.withTtmlparse && haveTtmlparse) {
            // Slow enough on the larger documents that one pass is all it gets.
            auto* b = benchmark::RegisterBenchmark((std::string("ttmlparse/") + shape.name).c_str(),
                                                   benchTtmlparse, &shape);
            b->Unit(benchmark::kMillisecond);
            // This holds for the two shapes with 1000 paragraphs in one document. small10000_1k
            // has more paragraphs, but spread over 10,000 documents, so the library chooses its
            // iterations.
            if (shape.input.paragraphs >= 1000 && shape.input.documents.size() == 1) b->Iterations(1);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
