// Registers of the uniforms and the constant table.
#include "platform/gfx/shader/registers.h"

#include <algorithm>
#include <string>
#include <utility>

namespace plat::gfx::shader {

namespace {

// The enum's value indexes the string directly, so the letters must stand in the order of
// RegisterSet. A new set needs a letter here and a slot in the `used` array of allocateRegisters.
char registersSetLetter(RegisterSet set) {
    static constexpr char kRegistersSets[] = "?csbi";
    return kRegistersSets[int(set)];
}

// An explicit binding decides the set; without one the element's base type does. An int bound to a
// float register thus counts as Float, while an unbound int goes to Int.
RegisterSet registersSetOf(const VarDecl* v) {
    if (v->binding.set != RegisterSet::None)
        return v->binding.set;
    const Type el = v->type.element();
    if (el.isSampler())
        return RegisterSet::Sampler;
    if (el.base == Base::Bool)
        return RegisterSet::Bool;
    if (el.base == Base::Int)
        return RegisterSet::Int;
    return RegisterSet::Float;
}

// The set matters as much as the type: a bool3 array of 4 takes 3 * 4 = 12 registers in Bool but 1
// * 4 = 4 when bound to Float.
uint32_t registersCountOf(const VarDecl* v, RegisterSet set) {
    const uint32_t elements = v->type.isArray() ? v->type.arraySize : 1;
    return registersPerElement(v->type.element(), set, v->packing) * elements;
}

ConstantType registersTypeOf(Base b) {
    switch (b) {
        case Base::Bool:
            return ConstantType::Bool;
        case Base::Int:
            return ConstantType::Int;
        case Base::Sampler:
            return ConstantType::Sampler;
        case Base::Sampler1D:
            return ConstantType::Sampler1D;
        case Base::Sampler2D:
            return ConstantType::Sampler2D;
        case Base::Sampler3D:
            return ConstantType::Sampler3D;
        case Base::SamplerCube:
            return ConstantType::SamplerCube;
        default:
            return ConstantType::Float;
    }
}

// The taken ranges of one register set, [first, end), sorted by first.
class RegistersUsed {
public:
    // Inserting in order is what lets lowestFree stop at the first gap that fits. Ranges may
    // overlap, since two bindings can name the same registers. The end is a 32-bit sum, so callers
    // check the range against kMaxRegisters first.
    void take(uint32_t first, uint32_t count) {
        const std::pair<uint32_t, uint32_t> r{first, first + count};
        ranges_.insert(std::upper_bound(ranges_.begin(), ranges_.end(), r), r);
    }
    // The lowest first register of `count` free ones; kMaxRegisters when none.
    uint32_t lowestFree(uint32_t count) const {
        // 64 bits keep candidate + count from wrapping. With [0, 4) and [6, 8) taken, a count of 2
        // fits at 4 because 4 + 2 <= 6; a count of 3 does not and moves on to 8.
        uint64_t candidate = 0;
        for (const auto& r : ranges_) {
            if (candidate + count <= r.first)
                break;
            // The max matters for overlapping ranges: after [0, 8), a range [2, 4) must not pull
            // the candidate back to 4.
            candidate = std::max<uint64_t>(candidate, r.second);
        }
        return candidate + count <= kMaxRegisters ? uint32_t(candidate) : kMaxRegisters;
    }

private:
    std::vector<std::pair<uint32_t, uint32_t>> ranges_;
};

}  // namespace

// Matches declarations by address, not by name. Null means the uniform got no entry from
// allocateRegisters.
const UniformRegisters* RegisterMap::find(const VarDecl* var) const {
    for (const UniformRegisters& u : uniforms)
        if (u.var == var)
            return &u;
    return nullptr;
}

uint32_t registersPerElement(const Type& element, RegisterSet set, Packing packing) {
    switch (set) {
        case RegisterSet::Float:
            // A float4x3 takes 4 registers when row-major and 3 otherwise; a scalar or vector
            // fills one register whatever its width.
            if (element.shape == Shape::Matrix)
                return packing == Packing::RowMajor ? element.rows : element.cols;
            return 1;
        case RegisterSet::Bool:
            // Bool registers hold one component each, so a bool3 needs three.
            return uint32_t(std::max(1, element.components()));
        case RegisterSet::Int:
        case RegisterSet::Sampler:
            return 1;
        case RegisterSet::None:
            break;
    }
    return 0;
}

bool allocateRegisters(const Program& program, Messages* messages, RegisterMap* map,
                       std::vector<ConstantDesc>* table) {
    // Success is judged by the errors added from here on, so errors reported earlier do not make
    // this call fail.
    const int before = messages->errors();
    map->uniforms.clear();
    table->clear();
    RegistersUsed used[5];

    // Bindings first, reached or not: each keeps its whole range.
    std::vector<const VarDecl*> bound;
    for (const VarDecl* g : program.globals)
        if (g->storage == Storage::Uniform && g->binding.set != RegisterSet::None)
            bound.push_back(g);
    if (program.entry)
        for (const VarDecl* p : program.entry->params)
            if (p->storage == Storage::Uniform && p->binding.set != RegisterSet::None)
                bound.push_back(p);
    for (const VarDecl* v : bound) {
        const RegisterSet set = registersSetOf(v);
        const uint32_t count = registersCountOf(v, set);
        // The sum is made in 64 bits so a huge index cannot wrap past the test. A range may end
        // exactly at kMaxRegisters, its last register being one lower.
        if (uint64_t(v->binding.index) + count > kMaxRegisters) {
            messages->error(v->pos, "the registers of '" + v->name + "' (" +
                                        registersSetLetter(set) + std::to_string(v->binding.index) +
                                        ", " + std::to_string(count) + ") run past " +
                                        registersSetLetter(set) +
                                        std::to_string(kMaxRegisters - 1));
            continue;
        }
        used[int(set)].take(v->binding.index, count);
    }

    // The other uniforms the entry reaches, in order, at the lowest free place.
    for (const VarDecl* v : program.uniforms) {
        const RegisterSet set = registersSetOf(v);
        UniformRegisters u;
        u.var = v;
        u.set = set;
        u.count = registersCountOf(v, set);
        // The first pass has already taken this range and reported it if it was too long, so the
        // index is only copied.
        if (v->binding.set != RegisterSet::None) {
            u.index = v->binding.index;
        } else {
            u.index = used[int(set)].lowestFree(u.count);
            if (u.index == kMaxRegisters) {
                messages->error(v->pos, "no room for the " + std::to_string(u.count) +
                                            " registers of '" + v->name + "'");
                continue;
            }
            used[int(set)].take(u.index, u.count);
        }
        // A uniform refused here has already taken its registers but enters neither list, which
        // keeps the entries of the map and the table in step.
        if (v->name.size() > kMaxConstantName) {
            messages->error(v->pos, "the name of uniform '" + v->name.substr(0, 32) +
                                        "...' is longer than " + std::to_string(kMaxConstantName) +
                                        " characters");
            continue;
        }
        map->uniforms.push_back(u);

        const Type el = v->type.element();
        ConstantDesc d;
        d.name = v->name;
        d.set = set;
        d.index = u.index;
        d.count = u.count;
        d.type = registersTypeOf(el.base);
        d.cls = el.isSampler()              ? ConstantClass::Object
                : el.shape == Shape::Matrix ? ConstantClass::Matrix
                : el.shape == Shape::Vector ? ConstantClass::Vector
                                            : ConstantClass::Scalar;
        // Samplers are described as 1 by 1, whatever their Type says.
        d.rows = el.isSampler() ? 1 : el.rows;
        d.columns = el.isSampler() ? 1 : el.cols;
        d.elements = v->type.isArray() ? v->type.arraySize : 1;
        table->push_back(std::move(d));
    }
    return messages->errors() == before;
}

}  // namespace plat::gfx::shader
