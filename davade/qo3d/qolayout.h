// Layout helpers of the post filters, capture tools and render-target
// images: the pitch and size of a texture level, the byte layout of a
// texture's levels, and the pool of free render-target image areas from
// which the area nearest a wanted size is taken.
#pragma once

#include <cstdint>

struct QoTexture;

// With w and h the texture's width and height shifted right by the level:
// block formats (1 and 2: 8 bytes a 4 x 4 block; 6: 16) have max(h / 4, 1)
// rows of max(unit x (w / 4), unit) bytes; per-texel formats (7 and 11: 4
// bytes; 8: 8; 9: 16; any other format: the unit the caller set) have h rows
// of w x unit bytes; size = pitch x rows. *pitchAgain (when given) takes the
// pitch too. A level outside 0 to 31 gives rows, pitch and size 0.
void QoTexLevelPitch(const QoTexture* texture, int32_t level, uint32_t* unit, uint32_t* rows,
                     uint32_t* pitch, uint32_t* pitchAgain, uint32_t* size);
// QoTexLevelLayout (qotexpool.h) of the texture's size, format and levels;
// a cube's faces each hold their whole chain.
bool QoTexLevelLayoutOf(const QoTexture* texture, int32_t level, int32_t facesBefore,
                        uint32_t* offset, uint32_t* size, uint32_t* unit);

// A free area of the render-target image pool: its links, size and
// texture-space rectangle.
struct QoRtArea {
    QoRtArea* next;
    QoRtArea* prev;
    int32_t width;
    int32_t height;
    float ua, va, ub, vb;
};

// The pool's list of free areas and their count.
struct QoRtAreaList {
    QoRtArea* head;
    QoRtArea* tail;
    int32_t count;
};
extern QoRtAreaList QoRtAreaFree;

// Appends the area at the tail of the free list and counts it.
void QoRtAreaAdd(QoRtArea* area);
// The free area whose size is nearest (width, height) by squared distance
// (the later one on equal distances; one of exactly that size at once),
// unlinked with its links cleared and the count lowered; null when the list
// is empty.
QoRtArea* QoRtAreaTakeNearest(int32_t width, int32_t height);
// The list empty.
void QoRtAreaResetForTests();

// Cuts an atlas of width x height into the eleven areas of the free list:
// the left half, then the right half cut three times into quarters (three
// become areas, the fourth is cut again; the last time all four). The areas
// are made once: a second call adds nothing and returns 0; else 11.
int32_t QoRtAtlasCut(int32_t width, int32_t height);
