// "cutscene" blocks: a cutscene's text file and its animation data. A
// cutscene "StageIntro" writes:
//   cut/StageIntro.txt  the lines of its "text" keywords, as they stand (the
//                       keywords the game's cutscene file reader knows)
//   cut/StageIntro.cu2  its data: one node per "actor" and "node" line,
//                       placed at its start, and for each "actor" line a
//                       second-table record "<name>_end" placed at its end
//                       and an actor slot; the "camera" line is the camera
//                       block's one camera, moving from its start to its end
//                       over the frames
//
//   frames 90                       the frame count (the last frame is 89)
//   camera x y z  x y z             the camera's start and end (one line)
//   actor Wren  x y z  x y z        an actor slot: its start and end
//   node Bell  x y z                a node that stays at its place
//   text play_sfx thud frame 30     a line of the text file
//   stream 3                        streamed in 3 pieces: the .cu2 is the
//                                   first, cut/<name>1.cu2 .. <name>2.cu2
//                                   the others, each the same frames again
#include "tools/content/Builders.h"

#include "dovidaz/charsys/tests/cutscene_writer.h"

namespace content {

namespace {

constexpr KeywordRule kCutsceneRules[] = {
    {"frames", 1, 1, true},      {"camera", 6, 6, true},       {"actor", 7, 7, false, true},
    {"node", 4, 4, false, true}, {"text", 1, 64, false, true}, {"stream", 1, 1, true},
};

constexpr float kCutsceneMaxFrames = 100000.0f;

bool CutsceneBuild_point(const Line& line, size_t first, QoMtx* out, Error* error) {
    float p[3];
    if (!ReadNumbers(line, first, 3, p, error))
        return false;
    *out = cutscene_test::Translation(p[0], p[1], p[2]);
    return true;
}

// A node at the line's first point and, with a second point, its end record.
bool CutsceneBuild_node(const Line& line, const std::string& name, size_t first, bool hasEnd,
                        cutscene_test::Writer* w, Error* error) {
    cutscene_test::Node node;
    node.name = name;
    node.flags = kCutsceneNodeVisible;
    if (!CutsceneBuild_point(line, first, &node.rest, error))
        return false;
    w->nodes.push_back(node);
    if (hasEnd) {
        cutscene_test::Record end;
        end.name = name + "_end";
        if (!CutsceneBuild_point(line, first + 3, &end.matrix, error))
            return false;
        w->records.push_back(end);
    }
    return true;
}

// The camera: animated from its start (the record's place) to its end, one
// sample a frame.
bool CutsceneBuild_camera(const Line& line, float frames, cutscene_test::Writer* w, Error* error) {
    float p[6];
    if (!ReadNumbers(line, 0, 6, p, error))
        return false;
    cutscene_test::Camera camera;
    camera.matrix = cutscene_test::Translation(p[0], p[1], p[2]);
    camera.flags = kCutsceneCameraAnimated;
    camera.channel = 0;
    std::vector<std::vector<float>> channels(3);
    const int32_t count = int32_t(frames);
    // Animations read mirrored in z: the z channel is written negated.
    for (int32_t f = 0; f < count; ++f)
        for (int32_t k = 0; k < 3; ++k)
            channels[size_t(k)].push_back((k == 2 ? -1.0f : 1.0f) * (p[3 + k] - p[k]) * float(f) /
                                          float(count - 1));
    w->cameras = {camera};
    w->initialCamera = 0;
    w->cameraAnims = {cutscene_test::SampledAnim(channels, 0)};
    return true;
}

}  // namespace

bool BuildCutscene(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kCutsceneRules, std::size(kCutsceneRules), error))
        return false;
    if (block.name.empty() || block.name.find_first_of("/\\.") != std::string::npos ||
        block.name.size() >= 64) {
        *error = {block.at, "a cutscene needs a plain name below 64 characters"};
        return false;
    }
    cutscene_test::Writer w;
    w.version = 10;
    const Line* frames = FindLine(block, "frames");
    if (!frames) {
        *error = {block.at, "a cutscene needs its \"frames\""};
        return false;
    }
    float count = 0.0f;
    if (!ReadNumbers(*frames, 0, 1, &count, error))
        return false;
    if (!(count >= 2.0f) || count > kCutsceneMaxFrames || count != float(int32_t(count))) {
        *error = {frames->at, "\"frames\" takes a whole number from 2 to 100000"};
        return false;
    }
    w.frames = count;
    w.endFrame = uint16_t(count - 1.0f);
    std::string text;
    for (const Line& line : block.lines) {
        bool ok = true;
        if (line.keyword == "camera") {
            ok = CutsceneBuild_camera(line, count, &w, error);
        } else if (line.keyword == "actor") {
            ok = CutsceneBuild_node(line, line.words[0], 1, true, &w, error);
            w.characterSlots.push_back(uint8_t(w.nodes.size() - 1));
        } else if (line.keyword == "node") {
            ok = CutsceneBuild_node(line, line.words[0], 1, false, &w, error);
        } else if (line.keyword == "text") {
            for (size_t i = 0; i < line.words.size(); ++i)
                text += (i ? " " : "") + line.words[i];
            text += '\n';
        }
        if (!ok)
            return false;
    }
    if (w.nodes.size() > 200) {
        *error = {block.at, "a cutscene holds at most 200 nodes"};
        return false;
    }
    const std::string stem = "cut/" + block.name;
    float parts = 1.0f;
    if (const Line* line = FindLine(block, "stream")) {
        if (!ReadNumbers(*line, 0, 1, &parts, error))
            return false;
        if (!(parts >= 2.0f) || parts > 99.0f || parts != float(int32_t(parts))) {
            *error = {line->at, "\"stream\" takes a whole number from 2 to 99"};
            return false;
        }
    }
    if (!files.PutText(stem + ".txt", text, block.at, error))
        return false;
    if (parts < 2.0f)
        return files.Put(stem + ".cu2", w.Build(), block.at, error);
    // The later parts are the same data again; the first names their count
    // and size.
    const std::vector<uint8_t> part = w.Build();
    for (int32_t i = 1; i < int32_t(parts); ++i)
        if (!files.Put(stem + std::to_string(i) + ".cu2", part, block.at, error))
            return false;
    w.flags = kCutsceneDataBuffers;
    w.partCount = uint8_t(parts);
    w.partSize = uint32_t(part.size());
    return files.Put(stem + ".cu2", w.Build(), block.at, error);
}

}  // namespace content
