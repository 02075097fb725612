// The code generator.
//
// Every value is a list of scalar places (a register and a component, maybe
// relative): swizzles, members, constructors, casts that only change the
// shape, transposes and constant indices only rearrange places and emit
// nothing. Operations take up to four places of each operand; places that
// do not share one register are first gathered into a temporary. Results go
// to fresh temporaries that live until the end of their statement; variables
// have registers for their scope (temporaries in rows: a vector in one
// register, a matrix one register per row, structure members one after the
// other, array elements at a fixed stride).
//
// Functions are inlined. Parameters that are never written share the
// argument's places; a function whose only return is its last statement
// hands back the places of that value, the others are wrapped in a BLOCK
// that a return leaves.
#include "platform/gfx/shader/lower.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/gfx/vm/code.h"

namespace plat::gfx::shader {

namespace {

using LowerFile = vm::File;
using LowerOp = vm::Op;

// This number travels in LowerLoc::file beside the vm::File values. texture() recognises a sampler
// by it and puts the unit into the instruction's aux word instead of writing an operand.
constexpr uint8_t kLowerSamplerFile = 15;   // places of sampler values: the unit
// Inlining multiplies calls. In a chain of functions that each call the next one twice, level k
// adds 2^k calls, so 14 levels already make 32766, past this limit. call() counts each expansion,
// not each function.
constexpr uint32_t kLowerMaxCalls = 16384;  // inlined calls in one program

// One scalar's place. A default-constructed place is component 0 of literal register 0. rel is -1
// for a fixed register, otherwise an index into Lowerer::rels_, and index is then the register of
// element 0.
struct LowerLoc {
    uint8_t file = uint8_t(LowerFile::Literal);
    uint8_t comp = 0;
    int32_t rel = -1;
    uint32_t index = 0;

    bool operator==(const LowerLoc&) const = default;
    // The component is left out on purpose: places that agree here can be read by one operand with
    // a swizzle, whatever their components are.
    bool sameRegister(const LowerLoc& o) const {
        return file == o.file && index == o.index && rel == o.rel;
    }
};

// How a relative place finds its register: the int in temporary addr.comp times stride is added to
// the place's own index, with count as the number of valid elements. putOperand packs stride and
// count into 16 bits each, so both must stay within 0xFFFF, which element() checks before adding
// an entry.
struct LowerRel {
    uint32_t addr = 0;  // temporary holding the element number (an int)
    uint8_t comp = 0;
    uint32_t stride = 0;
    uint32_t count = 0;
};

using LowerLocs = std::vector<LowerLoc>;

// A value: its scalars' places in order (matrices by rows, structures member
// by member with their arrays' elements); an array keeps element 0's places
// and the register stride to the next element.
struct LowerValue {
    Type type;
    LowerLocs locs;
    // Zero for anything that is not an array. flat() and element() multiply it by the element
    // number, so an array value with a wrong stride silently reads its neighbours.
    uint32_t stride = 0;
};

// A place that is written: registers, or a piece of a value that is written
// by writing the whole value (a component picked by a dynamic index).
struct LowerRef {
    // References nest. For m[i].y = s on a matrix, lref() builds a Pick of scalar 1 over a Dynamic
    // over the Storage of m. store() then loads the row, replaces its y, selects that row into
    // place i of all rows, and writes the whole matrix back.
    enum class Kind : uint8_t { Storage, Pick, Dynamic } kind = Kind::Storage;
    Type type;
    LowerValue storage;
    // Shared so that a LowerRef stays cheap to copy. It is null for Storage, the end of each
    // chain, and set for Pick and Dynamic, whose load and store go through it.
    std::shared_ptr<LowerRef> parent;
    std::vector<uint32_t> picks;  // Pick: scalars of the parent, in order
    LowerLoc index;               // Dynamic: the element number
    uint32_t elementSize = 0;     // Dynamic: scalars of one element
    uint32_t count = 0;           // Dynamic: elements
};

// A whole operand of an instruction: one register with four component selectors. rel has the same
// meaning as in LowerLoc. When fewer than four components are wanted, the code that fills swz
// either repeats the last one or leaves positions outside the write mask as they are.
struct LowerOperand {
    uint8_t file = 0;
    uint32_t index = 0;
    int32_t rel = -1;
    uint8_t swz[4] = {0, 1, 2, 3};
};

// Scalars of a value of type t (all elements).
uint32_t lowerScalars(const Type& t) {
    return uint32_t(t.components()) * (t.isArray() ? t.arraySize : 1u);
}

// Registers of a variable of type t.
uint32_t lowerRegs(const Type& t) {
    if (t.isArray())
        return lowerRegs(t.element()) * t.arraySize;
    if (t.base == Base::Struct) {
        uint32_t n = 0;
        for (const StructMember& m : t.structDecl->members)
            n += lowerRegs(m.type);
        return n;
    }
    if (t.shape == Shape::Matrix)
        return t.rows;
    return 1;
}

// Appends the base type of each scalar in the order lowerLayout() lists the places, so that entry
// k of this list describes place k of a flattened value. initLocs() and castValue() convert scalar
// by scalar on that basis.
void lowerBases(const Type& t, std::vector<Base>* out) {
    if (t.isArray()) {
        for (uint32_t k = 0; k < t.arraySize; ++k)
            lowerBases(t.element(), out);
    } else if (t.base == Base::Struct) {
        for (const StructMember& m : t.structDecl->members)
            lowerBases(m.type, out);
    } else {
        out->insert(out->end(), size_t(t.components()), t.base);
    }
}

// Places of a variable of type t from register `reg` (all elements).
void lowerLayout(const Type& t, uint32_t reg, LowerLocs* out) {
    if (t.isArray()) {
        const uint32_t per = lowerRegs(t.element());
        for (uint32_t k = 0; k < t.arraySize; ++k)
            lowerLayout(t.element(), reg + k * per, out);
    } else if (t.base == Base::Struct) {
        for (const StructMember& m : t.structDecl->members) {
            lowerLayout(m.type, reg, out);
            reg += lowerRegs(m.type);
        }
    } else if (t.shape == Shape::Matrix) {
        for (uint32_t r = 0; r < t.rows; ++r)
            for (uint32_t c = 0; c < t.cols; ++c)
                out->push_back(LowerLoc{uint8_t(LowerFile::Temp), uint8_t(c), -1, reg + r});
    } else {
        for (uint32_t c = 0; c < t.cols; ++c)
            out->push_back(LowerLoc{uint8_t(LowerFile::Temp), uint8_t(c), -1, reg});
    }
}

// The first scalar of member m of a structure.
uint32_t lowerMemberOffset(const StructDecl* s, int m) {
    uint32_t off = 0;
    for (int k = 0; k < m; ++k)
        off += lowerScalars(s->members[size_t(k)].type);
    return off;
}

// Literals are kept as raw 32-bit words, so floats and ints share one table. The copy through
// memcpy keeps the exact bits without breaking aliasing rules; -0.0 and 0.0 therefore stay
// different words.
uint32_t lowerFloatBits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

float lowerBitsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Keeps the shape and size but drops the structure and array parts. Comparisons inside intrinsics
// use it to get a bool type with as many components as their float operands.
Type lowerWithBase(Type t, Base b) {
    t.base = b;
    t.structDecl = nullptr;
    t.arraySize = 0;
    return t;
}

// Strips members, swizzles and indices until something else is left: a[i].pos.x leads to a. The
// result need not be a variable, so callers check its kind before using it as one.
const Expr* lowerRoot(const Expr* e) {
    for (;;) {
        switch (e->kind) {
            case ExprKind::Member:
                e = static_cast<const MemberExpr*>(e)->base;
                break;
            case ExprKind::Swizzle:
                e = static_cast<const SwizzleExpr*>(e)->base;
                break;
            case ExprKind::Index:
                e = static_cast<const IndexExpr*>(e)->base;
                break;
            default:
                return e;
        }
    }
}

// Generates the program in one pass over the syntax tree. run() first collects which variables are
// written, then gives registers to statics, uniforms, inputs and outputs, and finally lowers the
// entry's body. expr() returns places and emits code into code_ as it goes, lref(), load() and
// store() handle targets, and call() inlines. Temporaries form a stack, released by setting top_
// back to a saved mark. After the first failure emission stops, but methods still return values of
// the expected shape.
class Lowerer {
public:
    Lowerer(const Program& program, const RegisterMap& map, Messages* messages)
        : prog_(program), map_(map), msg_(messages) {}

    bool run(std::vector<std::array<float, 4>>* literals, std::vector<uint32_t>* code);

private:
    // One function being inlined, innermost last in frames_. A return either stores into ret, when
    // block or entry is set, or leaves its value's places in capture without copying them.
    // flowBase is the position of the function's own BLOCK in flow_, from which a return works out
    // how many constructs to leave.
    struct Frame {
        const FunctionDecl* f = nullptr;
        LowerValue ret;
        bool block = false;
        bool entry = false;
        size_t flowBase = 0;
        bool captured = false;
        LowerValue capture;
    };

    // --- errors and registers
    void fail(const std::string& text) {
        if (!failed_)
            msg_->error(pos_, text);
        failed_ = true;
    }
    // Takes n registers in a row from the top of the stack. Callers free them by restoring an
    // earlier top_. The sum is made in 64 bits so that a huge array cannot wrap past the limit. On
    // failure register 0 is returned and top_ does not move.
    uint32_t allocTemps(uint32_t n, bool variable) {
        if (uint64_t(top_) + n > vm::kMaxTemps) {
            fail("the program needs more than " + std::to_string(vm::kMaxTemps) +
                 " temporary registers");
            return 0;
        }
        const uint32_t first = top_;
        top_ += n;
        // The high-water mark becomes word 0 of the program, so it must follow each growth of the
        // stack, not just its final height.
        max_ = std::max(max_, top_);
        // Registers are reused, so the mark is rewritten on each allocation. A register that held
        // a variable in an earlier scope may now hold a passing result, and the reverse.
        std::fill(tempVar_.begin() + first, tempVar_.begin() + top_, uint8_t(variable));
        return first;
    }
    LowerValue allocStorage(const Type& t, bool variable) {
        LowerValue v;
        v.type = t;
        const uint32_t reg = allocTemps(lowerRegs(t), variable);
        // An array keeps just the places of element 0, in line with LowerValue. The registers of
        // the other elements are still reserved by the call above and reached through the stride.
        lowerLayout(t.isArray() ? t.element() : t, reg, &v.locs);
        v.stride = t.isArray() ? lowerRegs(t.element()) : 0;
        return v;
    }

    // --- literals
    LowerLoc literalWord(uint32_t w);
    LowerLoc literalF(float f) { return literalWord(lowerFloatBits(f)); }
    LowerLoc literalI(int32_t i) { return literalWord(uint32_t(i)); }
    LowerLoc zeroLoc() { return literalWord(0); }
    uint32_t literalValue(const LowerLoc& l) const { return lits_[l.index][l.comp]; }
    // Being a literal is a property of the place, so constants are recognised after swizzles,
    // casts and inlining too. That is how an index passed as a constant argument can still select
    // its element without any code.
    bool isLiteral(const LowerLoc& l) const { return l.file == uint8_t(LowerFile::Literal); }
    LowerOperand literalOperand(const uint32_t* words, uint32_t n);

    // --- emission
    void putOperand(const LowerOperand& o);
    void emit(LowerOp op, uint32_t mask, bool unmasked, uint32_t aux, const LowerOperand* dst,
              std::initializer_list<LowerOperand> srcs);
    LowerOperand tempOperand(uint32_t reg) const {
        LowerOperand o;
        o.file = uint8_t(LowerFile::Temp);
        o.index = reg;
        return o;
    }
    LowerOperand operandOf(const LowerLoc* locs, uint32_t n);
    bool oneRegister(const LowerLoc* locs, uint32_t n) const;

    // --- values
    LowerLocs flat(const LowerValue& v) const;
    LowerValue arrayValue(const Type& t, const LowerLocs& flatLocs);
    LowerValue zeroValue(const Type& t);
    // The store is unmasked, since it gives registers their first value. It is used right after
    // allocation, before anything could have been stored there that has to survive.
    void zeroFill(const LowerValue& storage) {
        const LowerLocs d = flat(storage);
        storeLocs(d, LowerLocs(d.size(), zeroLoc()), true, false);
    }
    LowerValue scalarValue(const LowerLoc& l, Base b) {
        LowerValue v;
        v.type = Type::scalar(b);
        v.locs = {l};
        return v;
    }
    // Repeats a place, not a value: no code is emitted, and an operand made from the result reads
    // the same component in each position.
    LowerLocs splat(const LowerLoc& l, uint32_t n) const { return LowerLocs(n, l); }
    // Componentwise operation into fresh temporaries (matrices row by row).
    LowerValue cw(LowerOp op, const Type& result, std::initializer_list<const LowerLocs*> srcs);
    LowerValue cw1(LowerOp op, const LowerValue& a) { return cw(op, a.type, {&a.locs}); }
    LowerValue cw2(LowerOp op, const Type& t, const LowerLocs& a, const LowerLocs& b) {
        return cw(op, t, {&a, &b});
    }
    LowerLocs convertLocs(const LowerLocs& locs, Base from, Base to);
    LowerLoc dot(const LowerLocs& a, const LowerLocs& b);
    LowerValue copyToTemps(const LowerValue& v);
    LowerLoc stableIndex(const LowerValue& idx);
    LowerValue element(const LowerValue& arr, const LowerValue& idx);
    LowerValue dynamicPick(const LowerLocs& all, uint32_t size, uint32_t count, const LowerLoc& idx,
                           const Type& t);

    // --- stores
    void storeLocs(const LowerLocs& dst, LowerLocs src, bool unmasked, bool dies);
    // Both sides are flattened first, so whole arrays and structures are copied scalar by scalar
    // in the same order. The sizes must agree or storeLocs() reports an internal error.
    void storeValue(const LowerValue& dst, const LowerValue& src, bool unmasked, bool dies) {
        storeLocs(flat(dst), flat(src), unmasked, dies);
    }
    LowerRef lref(const Expr* e);
    LowerValue load(const LowerRef& r);
    void store(const LowerRef& r, const LowerValue& v, bool dies);

    // --- expressions and statements
    LowerValue expr(const Expr* e);
    // The values of `list` in order; a value that names a variable is copied
    // when a later one may change variables (f() + f() with f changing a
    // static).
    std::vector<LowerValue> exprs(const std::vector<Expr*>& list);
    bool sideEffects(const Expr* e);
    bool namesVariables(const LowerValue& v) const;
    LowerValue castValue(const LowerValue& v, const Type& to);
    LowerValue indexValue(const IndexExpr* e);
    LowerValue memberValue(const LowerValue& base, const StructDecl* s, int m);
    LowerValue intrinsic(const IntrinsicExpr* e);
    LowerValue mulValue(const IntrinsicExpr* e, const LowerValue& a, const LowerValue& b);
    LowerValue vecMat(const LowerLocs& v, const LowerLocs& m, uint32_t n, uint32_t cols);
    LowerValue matVec(const LowerLocs& m, const LowerLocs& v, uint32_t rows, uint32_t n);
    LowerValue texture(const IntrinsicExpr* e);
    LowerValue call(const CallExpr* e);
    LowerLocs initLocs(const Type& t, const Expr* init);
    void declare(const VarDecl* v);
    void stmt(const Stmt* s);
    void body(const FunctionDecl* f);
    void emitCondition(LowerOp op, uint32_t aux, const LowerValue& c);
    bool needsBlock(const FunctionDecl* f);
    void noteWrites(const Stmt* s);
    void noteWrites(const Expr* e);
    void bindUniforms();
    void entryInputs();
    LowerValue entryOutputs(int param, const Type& t,
                            std::vector<std::pair<LowerLoc, LowerLoc>>* late);

    const Program& prog_;
    const RegisterMap& map_;
    Messages* msg_;
    SourcePos pos_;
    bool failed_ = false;

    std::vector<uint32_t> code_;
    std::vector<std::array<uint32_t, 4>> lits_;
    // Used components of each literal register. A value of 4 closes the register to literalWord(),
    // which is how literalOperand() keeps its groups from being extended.
    std::vector<uint8_t> litFill_;
    std::unordered_map<uint32_t, LowerLoc> litIndex_;
    // Keyed by the sorted distinct words, so operands that use the same constants in another
    // order, or repeat some of them, share one register and differ in their swizzle alone.
    std::map<std::vector<uint32_t>, uint32_t> litGroups_;
    std::vector<LowerRel> rels_;
    uint32_t top_ = 0;
    uint32_t max_ = 0;
    // One mark per register: nonzero when it belongs to a variable. Values in unmarked registers
    // are results nobody assigns again, so they can be kept without copying, and their producing
    // instruction may be redirected by a store.
    std::vector<uint8_t> tempVar_ = std::vector<uint8_t>(vm::kMaxTemps, 0);
    // Registers below this number belong to statics. call() compares against it, because the body
    // of any function may assign a static while a parameter still shares its places.
    uint32_t staticEnd_ = 0;
    std::unordered_map<const VarDecl*, LowerValue> vars_;
    // Variables that appear as the root of an assignment, an increment or decrement, or an out or
    // inout argument. It has to be complete before any body is lowered, since it decides whether a
    // parameter may share its argument's registers.
    std::unordered_set<const VarDecl*> written_;
    std::unordered_map<const FunctionDecl*, bool> blockNeeded_;
    // Remembered because exprs() asks about the later expressions of a list again at each nesting
    // level, and walking the subtrees each time would grow quickly on deep expressions.
    std::unordered_map<const Expr*, bool> effects_;
    std::vector<bool> flow_;  // open LOOP (true) and BLOCK (false) constructs
    uint32_t depth_ = 0;      // open IF, LOOP and BLOCK constructs
    std::vector<Frame> frames_;
    uint32_t calls_ = 0;
    // The last instruction, when it wrote a fresh temporary that a store may
    // take over: where it starts, the register and the mask.
    size_t lastAt_ = SIZE_MAX;
    uint32_t lastTemp_ = 0;
    uint32_t lastMask_ = 0;
};

// ---------------------------------------------------------------------------
// Literals and emission

LowerLoc Lowerer::literalWord(uint32_t w) {
    // Equal bit patterns share one place whatever their type: int 0, false and 0.0f are all the
    // same word.
    auto it = litIndex_.find(w);
    if (it != litIndex_.end())
        return it->second;
    // New words fill the last register until it has four. When literalOperand() has appended a
    // group in the meantime, that last register counts as full, and a new one is started rather
    // than going back to an earlier partly filled one.
    if (lits_.empty() || litFill_.back() == 4) {
        if (lits_.size() >= vm::kMaxLiterals) {
            fail("the program needs more than " + std::to_string(vm::kMaxLiterals) + " literals");
            return LowerLoc{uint8_t(LowerFile::Literal), 0, -1, 0};
        }
        lits_.push_back({0, 0, 0, 0});
        litFill_.push_back(0);
    }
    const LowerLoc l{uint8_t(LowerFile::Literal), litFill_.back(), -1, uint32_t(lits_.size() - 1)};
    lits_.back()[litFill_.back()++] = w;
    litIndex_.emplace(w, l);
    return l;
}

// One literal register holding `words` (n of them), with the swizzle that
// reads them in order.
LowerOperand Lowerer::literalOperand(const uint32_t* words, uint32_t n) {
    // The constants (1, 0, 0, 1) reduce to the sorted set {0, 1}. Stored as a register starting 0,
    // 1, they are read back with the swizzle 1, 0, 0, 1. There are at most four words, so a set
    // fits in one register.
    std::vector<uint32_t> distinct(words, words + n);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    LowerOperand o;
    o.file = uint8_t(LowerFile::Literal);
    uint32_t entry;
    if (distinct.size() == 1) {
        // A single distinct value goes through the shared per-word table and can sit next to
        // unrelated constants. Groups need a register of their own because all their words must be
        // in the same one.
        const LowerLoc l = literalWord(distinct[0]);
        entry = l.index;
    } else {
        auto it = litGroups_.find(distinct);
        if (it != litGroups_.end()) {
            entry = it->second;
        } else {
            if (lits_.size() >= vm::kMaxLiterals) {
                fail("the program needs more than " + std::to_string(vm::kMaxLiterals) +
                     " literals");
                return o;
            }
            lits_.push_back({0, 0, 0, 0});
            litFill_.push_back(4);  // taken as a whole
            for (size_t k = 0; k < distinct.size(); ++k)
                lits_.back()[k] = distinct[k];
            entry = uint32_t(lits_.size() - 1);
            litGroups_.emplace(distinct, entry);
        }
    }
    o.index = entry;
    for (uint32_t k = 0; k < 4; ++k) {
        // Past the last word the last one is repeated, so each of the four selectors is defined
        // even for shorter operands.
        const uint32_t w = words[std::min(k, n - 1)];
        for (uint8_t c = 0; c < 4; ++c)
            if (lits_[entry][c] == w) {
                o.swz[k] = c;
                break;
            }
    }
    return o;
}

// Writes one word, or three when the operand is relative: the extra words hold the address
// temporary with its component, and the stride with the count. The swizzle takes two bits per
// component, so the identity is 0 + 4 + 32 + 192 = 228.
void Lowerer::putOperand(const LowerOperand& o) {
    const uint32_t swz = uint32_t(o.swz[0]) | (uint32_t(o.swz[1]) << 2) |
                         (uint32_t(o.swz[2]) << 4) | (uint32_t(o.swz[3]) << 6);
    code_.push_back(vm::operandWord(LowerFile(o.file), o.index, swz, o.rel >= 0));
    if (o.rel >= 0) {
        const LowerRel& r = rels_[size_t(o.rel)];
        code_.push_back(r.addr | (uint32_t(r.comp) << 16));
        code_.push_back(r.stride | (r.count << 16));
    }
}

// Appends the opcode word, then the destination if there is one, then the sources. After a failure
// it does nothing, so code_ must not be assumed to have grown. Each instruction emitted replaces
// or clears the note in lastAt_, which keeps that note about the very last instruction.
void Lowerer::emit(LowerOp op, uint32_t mask, bool unmasked, uint32_t aux, const LowerOperand* dst,
                   std::initializer_list<LowerOperand> srcs) {
    if (failed_)
        return;
    if (code_.size() > vm::kMaxCodeWords) {
        fail("the program is too long");
        return;
    }
    const size_t at = code_.size();
    code_.push_back(vm::instWord(op, mask, unmasked, aux));
    if (dst) {
        LowerOperand d = *dst;
        // A destination has no swizzle of its own. The mask selects the components that are
        // written, and sources are arranged to match them position by position.
        d.swz[0] = 0, d.swz[1] = 1, d.swz[2] = 2, d.swz[3] = 3;
        putOperand(d);
    }
    for (const LowerOperand& s : srcs)
        putOperand(s);
    lastAt_ = SIZE_MAX;
    // A store may take over an instruction whose result is a passing value. Variables are excluded
    // because they can be read again later, and relative destinations because their operand is
    // three words long and could not be replaced in place.
    if (dst && unmasked && dst->file == uint8_t(LowerFile::Temp) && dst->rel < 0 &&
        !tempVar_[dst->index]) {
        lastAt_ = at;
        lastTemp_ = dst->index;
        lastMask_ = mask;
    }
}

bool Lowerer::oneRegister(const LowerLoc* locs, uint32_t n) const {
    for (uint32_t k = 1; k < n; ++k)
        if (!locs[k].sameRegister(locs[0]))
            return false;
    return true;
}

// An operand reading locs[0..n) as its components 0..n-1 (n <= 4).
LowerOperand Lowerer::operandOf(const LowerLoc* locs, uint32_t n) {
    LowerOperand o;
    bool literals = true;
    for (uint32_t k = 0; k < n; ++k)
        literals = literals && isLiteral(locs[k]);
    if (literals) {
        uint32_t words[4];
        for (uint32_t k = 0; k < n; ++k)
            words[k] = literalValue(locs[k]);
        return literalOperand(words, n);
    }
    if (oneRegister(locs, n)) {
        o.file = locs[0].file;
        o.index = locs[0].index;
        o.rel = locs[0].rel;
        for (uint32_t k = 0; k < 4; ++k)
            o.swz[k] = locs[std::min(k, n - 1)].comp;
        return o;
    }
    // Gather into a temporary, one move per source register.
    const uint32_t t = allocTemps(1, false);
    const LowerOperand d = tempOperand(t);
    uint32_t done = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (done >> k & 1)
            continue;
        uint32_t mask = 0;
        LowerOperand s;
        if (isLiteral(locs[k])) {
            uint32_t words[4], count = 0;
            uint32_t pos[4];
            // All constants still missing are taken in one move, even though each may sit in a
            // different literal register, because literalOperand() brings them together in one.
            for (uint32_t j = k; j < n; ++j)
                if (!(done >> j & 1) && isLiteral(locs[j])) {
                    pos[count] = j;
                    words[count++] = literalValue(locs[j]);
                    mask |= 1u << j;
                }
            const LowerOperand lit = literalOperand(words, count);
            s = lit;
            // The literal operand lists its words from position 0, while the move needs each word
            // at the position of the component it fills. With constants wanted at positions 1 and
            // 3, selectors 0 and 1 move to 1 and 3. Reading from lit while writing s keeps earlier
            // changes from disturbing later ones.
            for (uint32_t q = 0; q < count; ++q)
                s.swz[pos[q]] = lit.swz[q];
        } else {
            s.file = locs[k].file;
            s.index = locs[k].index;
            s.rel = locs[k].rel;
            for (uint32_t j = k; j < n; ++j)
                if (!(done >> j & 1) && locs[j].sameRegister(locs[k])) {
                    s.swz[j] = locs[j].comp;
                    mask |= 1u << j;
                }
        }
        done |= mask;
        emit(LowerOp::Mov, mask, true, 0, &d, {s});
    }
    // The gathered register is the work of several moves, so redirecting the last one alone would
    // lose the others.
    lastAt_ = SIZE_MAX;
    return d;
}

// ---------------------------------------------------------------------------
// Values

LowerLocs Lowerer::flat(const LowerValue& v) const {
    if (!v.type.isArray())
        return v.locs;
    LowerLocs out;
    out.reserve(v.locs.size() * v.type.arraySize);
    for (uint32_t k = 0; k < v.type.arraySize; ++k)
        for (LowerLoc l : v.locs) {
            l.index += k * v.stride;
            out.push_back(l);
        }
    return out;
}

// An array value of `t` from the places of all its elements: as they are
// when they lie at a fixed stride, else copied into registers that do.
LowerValue Lowerer::arrayValue(const Type& t, const LowerLocs& all) {
    // Needed when an array comes out of a structure or an initializer list, where it is a plain
    // run of places. LowerValue can describe it without a copy if each scalar keeps its file and
    // component and moves by the same number of registers from element to element.
    LowerValue v;
    v.type = t;
    const uint32_t n = uint32_t(t.element().components());
    const uint32_t count = t.arraySize;
    bool regular = n > 0 && all.size() == size_t(n) * count;
    uint32_t stride = lowerRegs(t.element());
    // The step is measured between the first scalars of elements 0 and 1, then checked for all the
    // rest. It must be positive and fit the 16 bits of a relative operand. A single element has
    // nothing to measure and keeps the stride of a normal variable.
    if (regular && count > 1) {
        const int64_t d = int64_t(all[n].index) - int64_t(all[0].index);
        regular = d > 0 && d <= 0xFFFF;
        stride = uint32_t(std::max<int64_t>(d, 0));
    }
    for (uint32_t k = 1; regular && k < count; ++k)
        for (uint32_t j = 0; j < n && regular; ++j) {
            const LowerLoc& a = all[j];
            const LowerLoc& b = all[size_t(k) * n + j];
            // Literals are refused even if they happen to line up, as their positions come from
            // sharing equal words and not from any layout.
            regular = a.file == b.file && a.comp == b.comp && a.rel == b.rel &&
                      a.file != uint8_t(LowerFile::Literal) && b.index == a.index + k * stride;
        }
    if (regular && stride > 0 && all[0].file != uint8_t(LowerFile::Literal)) {
        v.locs.assign(all.begin(), all.begin() + n);
        v.stride = stride;
        return v;
    }
    v = allocStorage(t, false);
    storeLocs(flat(v), all, true, false);
    return v;
}

LowerValue Lowerer::zeroValue(const Type& t) {
    LowerValue v;
    v.type = t;
    const LowerLoc z = zeroLoc();
    // A zero that is not an array is just one literal place repeated and costs nothing. An array
    // needs real registers, because its elements are found by a stride.
    if (t.isArray()) {
        v = allocStorage(t, false);
        storeLocs(flat(v), LowerLocs(lowerScalars(t), z), true, false);
        return v;
    }
    v.locs.assign(lowerScalars(t), z);
    return v;
}

// Applies one operation to equally long operands and returns fresh places. Vectors go four
// components at a time and matrices one row at a time, so a float3x3 takes three instructions with
// mask 7. Each result row gets its own register, which lets later operations read it without
// gathering. It takes one to three operands, and scalars must be repeated by the caller first.
LowerValue Lowerer::cw(LowerOp op, const Type& result,
                       std::initializer_list<const LowerLocs*> srcs) {
    LowerValue v;
    v.type = result;
    const uint32_t n = lowerScalars(result);
    const uint32_t chunk = result.shape == Shape::Matrix ? result.cols : 4;
    for (const LowerLocs* s : srcs)
        if (s->size() != n) {
            fail("internal error: operand sizes differ");
            return zeroValue(result);
        }
    for (uint32_t first = 0; first < n && !failed_; first += chunk) {
        const uint32_t len = std::min(chunk, n - first);
        LowerOperand ops[3];
        size_t k = 0;
        for (const LowerLocs* s : srcs)
            ops[k++] = operandOf(s->data() + first, len);
        const uint32_t t = allocTemps(1, false);
        const LowerOperand d = tempOperand(t);
        const uint32_t mask = (1u << len) - 1;
        if (srcs.size() == 1)
            emit(op, mask, true, 0, &d, {ops[0]});
        else if (srcs.size() == 2)
            emit(op, mask, true, 0, &d, {ops[0], ops[1]});
        else
            emit(op, mask, true, 0, &d, {ops[0], ops[1], ops[2]});
        for (uint32_t c = 0; c < len; ++c)
            v.locs.push_back(LowerLoc{uint8_t(LowerFile::Temp), uint8_t(c), -1, t});
    }
    // Callers index the result without looking at failed_, so its size has to be right even when
    // the loop stopped early.
    if (failed_)
        v.locs.resize(n, zeroLoc());
    return v;
}

// Places of the same scalars as another base type; literals are converted
// here, the rest by the interpreter.
LowerLocs Lowerer::convertLocs(const LowerLocs& locs, Base from, Base to) {
    // A bool is held as the int 0 or 1, so turning it into an int changes its type and not its
    // bits.
    if (from == to || (from == Base::Bool && to == Base::Int))
        return locs;
    LowerLocs out(locs.size());
    // Places that need code are set aside with their original positions and converted up to four
    // at a time, then put back. Mixed input such as (x, 1, y) costs one instruction for x and y,
    // while the 1 becomes another literal.
    LowerLocs pending;
    std::vector<size_t> where;
    for (size_t k = 0; k < locs.size(); ++k) {
        if (!isLiteral(locs[k])) {
            pending.push_back(locs[k]);
            where.push_back(k);
            continue;
        }
        const uint32_t w = literalValue(locs[k]);
        if (from == Base::Float) {
            const float f = lowerBitsFloat(w);
            if (to == Base::Bool) {
                out[k] = literalI(f != 0.0f ? 1 : 0);
            } else {
                // The conversion comes from the vm code rather than from a C++ cast, which is
                // undefined for values outside the range of int.
                out[k] = literalI(vm::floatToInt(f));
            }
        } else if (to == Base::Float) {
            out[k] = literalF(float(int32_t(w)));
        } else {
            out[k] = literalI(w != 0 ? 1 : 0);
        }
    }
    for (size_t first = 0; first < pending.size(); first += 4) {
        const uint32_t len = uint32_t(std::min<size_t>(4, pending.size() - first));
        const LowerLocs part(pending.begin() + long(first), pending.begin() + long(first + len));
        LowerValue r;
        const Type t = Type::vector(to, int(len));
        if (to == Base::Float) {
            r = cw(LowerOp::Itof, t, {&part});
        } else if (to == Base::Int) {
            r = cw(LowerOp::Ftoi, t, {&part});
        } else {
            const LowerLocs zero(len, zeroLoc());
            r = cw(from == Base::Float ? LowerOp::Ne : LowerOp::Ine, t, {&part, &zero});
        }
        for (uint32_t c = 0; c < len; ++c)
            out[where[first + c]] = r.locs[c];
    }
    return out;
}

// dot(a, b) of equal lengths 1 to 4, summed in order.
LowerLoc Lowerer::dot(const LowerLocs& a, const LowerLocs& b) {
    const uint32_t n = uint32_t(a.size());
    if (n == 1)
        return cw2(LowerOp::Mul, Type::scalar(Base::Float), a, b).locs[0];
    // Both operands are prepared before the result register is taken, and the result goes to
    // component 0 alone. Lengths above 4 are not handled, as operandOf() covers four places at
    // most.
    const LowerOperand x = operandOf(a.data(), n);
    const LowerOperand y = operandOf(b.data(), n);
    const uint32_t t = allocTemps(1, false);
    const LowerOperand d = tempOperand(t);
    emit(n == 2 ? LowerOp::Dp2 : n == 3 ? LowerOp::Dp3 : LowerOp::Dp4, 1, true, 0, &d, {x, y});
    return LowerLoc{uint8_t(LowerFile::Temp), 0, -1, t};
}

LowerValue Lowerer::copyToTemps(const LowerValue& v) {
    LowerValue c = allocStorage(v.type, false);
    storeValue(c, v, true, false);
    return c;
}

// The element number as a place that nothing changes while it is used.
LowerLoc Lowerer::stableIndex(const LowerValue& idx) {
    const LowerLoc& l = idx.locs[0];
    // A relative operand can name its address only as a temporary, so constants, inputs and
    // relative places need a copy. So do variables: in a[i] = (i = 3), the element has to be the
    // one i named when the target was worked out.
    if (l.file == uint8_t(LowerFile::Temp) && l.rel < 0 && !tempVar_[l.index])
        return l;
    return copyToTemps(idx).locs[0];
}

// Selects one element of an array. A literal index only shifts register numbers: index 2 with
// stride 4 adds 8. Any other index adds an entry to rels_ and marks the places as relative, so the
// register is found at run time and no code is needed for the read itself.
LowerValue Lowerer::element(const LowerValue& arr, const LowerValue& idx) {
    LowerValue v;
    v.type = arr.type.element();
    const uint32_t count = arr.type.arraySize;
    const LowerLoc& i = idx.locs[0];
    if (isLiteral(i)) {
        const auto k = int32_t(literalValue(i));
        // A constant index outside the array reads as zeros. A negative one is caught while still
        // signed, before the comparison with the count.
        if (k < 0 || uint32_t(k) >= count)
            return zeroValue(v.type);
        v.locs = arr.locs;
        for (LowerLoc& l : v.locs)
            l.index += uint32_t(k) * arr.stride;
        return v;
    }
    LowerValue a = arr;
    // The entry added below replaces each place's rel with a single new one, so all places must
    // start out relative to the same outer index.
    for (const LowerLoc& l : a.locs)
        if (l.rel != a.locs[0].rel || l.file == kLowerSamplerFile) {
            a = arrayValue(arr.type, flat(copyToTemps(arr)));
            break;
        }
    const LowerLoc addr = stableIndex(idx);
    LowerRel rel{addr.index, addr.comp, a.stride, count};
    if (a.locs[0].rel >= 0) {
        // An array inside an element picked by another index: one element
        // number from both, -1 when either is out of range.
        const LowerRel outer = rels_[size_t(a.locs[0].rel)];
        // The outer element number is wrapped as a value again so that ordinary int operations can
        // work on it. The outer entry is copied out of rels_ because the vector may grow later.
        const LowerValue o =
            scalarValue(LowerLoc{uint8_t(LowerFile::Temp), outer.comp, -1, outer.addr}, Base::Int);
        const Type b = Type::scalar(Base::Bool), n = Type::scalar(Base::Int);
        const LowerLocs zero{literalI(0)};
        auto inRange = [&](const LowerLocs& x, uint32_t c) {
            const LowerLocs lim{literalI(int32_t(c))};
            const LowerValue ge = cw2(LowerOp::Ige, b, x, zero);
            const LowerValue lt = cw2(LowerOp::Ilt, b, x, lim);
            return cw2(LowerOp::And, b, ge.locs, lt.locs);
        };
        const LowerLocs innerLocs{addr};
        const LowerValue ok =
            cw2(LowerOp::And, b, inRange(o.locs, outer.count).locs, inRange(innerLocs, count).locs);
        // Each number is scaled by its own stride and the two are added, giving a distance in
        // registers. With outer stride 4 and inner stride 1, indices 2 and 3 give 2 * 4 + 3 = 11.
        const LowerValue po = cw2(LowerOp::Imul, n, o.locs, {literalI(int32_t(outer.stride))});
        const LowerValue pi = cw2(LowerOp::Imul, n, innerLocs, {literalI(int32_t(a.stride))});
        const LowerValue sum = cw2(LowerOp::Iadd, n, po.locs, pi.locs);
        const LowerLocs bad{literalI(-1)};
        // The range check comes before the sum is used, because an inner index that is too large
        // could otherwise land inside the next outer element. The value -1 also fails the lower
        // bound check if this result becomes the outer index of yet another array.
        const LowerValue e = cw(LowerOp::Select, n, {&ok.locs, &sum.locs, &bad});
        // The combined number already counts registers, so its stride is 1, and the count is the
        // largest distance plus one: for 3 outer elements at stride 4 and 4 inner ones at stride 1
        // it is 4 * 2 + 1 * 3 + 1 = 12.
        rel = LowerRel{e.locs[0].index, 0, 1,
                       outer.stride * (outer.count - 1) + a.stride * (count - 1) + 1};
    }
    if (rel.count > 0xFFFF || rel.stride > 0xFFFF) {
        fail("an array is too large for an index that is not constant");
        return zeroValue(v.type);
    }
    rels_.push_back(rel);
    v.locs = a.locs;
    for (LowerLoc& l : v.locs)
        l.rel = int32_t(rels_.size() - 1);
    return v;
}

// Element `idx` of `count` elements of `size` scalars laid out in `all`, as
// a value of type t: selected one by one; 0 when out of range.
LowerValue Lowerer::dynamicPick(const LowerLocs& all, uint32_t size, uint32_t count,
                                const LowerLoc& idx, const Type& t) {
    LowerValue r;
    r.type = t;
    r.locs.assign(size, zeroLoc());
    const LowerLocs i{idx};
    for (uint32_t k = 0; k < count && !failed_; ++k) {
        const LowerValue eq =
            cw2(LowerOp::Ieq, Type::scalar(Base::Bool), i, {literalI(int32_t(k))});
        const LowerLocs cond = splat(eq.locs[0], size);
        const LowerLocs elem(all.begin() + long(k * size), all.begin() + long((k + 1) * size));
        r = cw(LowerOp::Select, t, {&cond, &elem, &r.locs});
    }
    return r;
}

// ---------------------------------------------------------------------------
// Stores

void Lowerer::storeLocs(const LowerLocs& dst, LowerLocs src, bool unmasked, bool dies) {
    if (failed_)
        return;
    if (dst.size() != src.size()) {
        fail("internal error: store sizes differ");
        return;
    }
    // The destination registers, in order of first appearance, with the
    // places that go to each.
    auto key = [](const LowerLoc& l) {
        // Packs file, relative entry and register into one number. The entry is shifted by one so
        // that a fixed register, with rel -1, becomes 0 and differs from entry 0.
        return (uint64_t(l.file) << 56) | (uint64_t(uint32_t(l.rel + 1) & 0xFFFFFF) << 32) |
               l.index;
    };
    std::unordered_map<uint64_t, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    bool relDst = false;
    for (size_t k = 0; k < dst.size(); ++k) {
        auto [it, fresh] = groupOf.emplace(key(dst[k]), groups.size());
        if (fresh)
            groups.emplace_back();
        groups[it->second].push_back(k);
        relDst = relDst || dst[k].rel >= 0;
    }
    // A source that reads what an earlier move of this store writes is
    // copied first (a transposed matrix into itself).
    if (groups.size() > 1) {
        bool overlap = false;
        for (const LowerLoc& l : src)
            overlap = overlap || groupOf.count(key(l)) ||
                      ((relDst || l.rel >= 0) && (l.file == uint8_t(LowerFile::Temp) ||
                                                  l.file == uint8_t(LowerFile::Output)));
        if (overlap) {
            LowerLocs copy;
            for (size_t first = 0; first < src.size() && !failed_; first += 4) {
                const uint32_t len = uint32_t(std::min<size_t>(4, src.size() - first));
                const LowerLocs part(src.begin() + long(first), src.begin() + long(first + len));
                const LowerValue m = cw(LowerOp::Mov, Type::vector(Base::Float, int(len)), {&part});
                copy.insert(copy.end(), m.locs.begin(), m.locs.end());
            }
            src = copy;
            dies = false;
        }
    }
    const size_t before = code_.size();
    // Read before the moves are emitted, because emit() replaces lastAt_ with its own instruction.
    const size_t producer = lastAt_;
    int moves = 0;
    LowerOperand lastSrc, lastDst;
    uint32_t lastMask = 0;
    for (const std::vector<size_t>& g : groups) {
        const size_t k = g[0];
        // Components of this destination register and where they come from.
        LowerLoc from[4];
        bool have[4] = {false, false, false, false};
        for (size_t j : g)
            if (!(src[j] == dst[j])) {
                have[dst[j].comp] = true;
                from[dst[j].comp] = src[j];
            }
        LowerOperand d;
        d.file = dst[k].file;
        d.index = dst[k].index;
        d.rel = dst[k].rel;
        uint32_t left = 0;
        for (uint32_t c = 0; c < 4; ++c)
            left |= uint32_t(have[c]) << c;
        while (left) {
            const uint32_t c0 = uint32_t(__builtin_ctz(left));
            uint32_t mask = 0;
            LowerOperand s;
            if (isLiteral(from[c0])) {
                uint32_t words[4], pos[4], count = 0;
                for (uint32_t c = c0; c < 4; ++c)
                    if ((left >> c & 1) && isLiteral(from[c])) {
                        pos[count] = c;
                        words[count++] = literalValue(from[c]);
                        mask |= 1u << c;
                    }
                const LowerOperand lit = literalOperand(words, count);
                s = lit;
                for (uint32_t q = 0; q < count; ++q)
                    s.swz[pos[q]] = lit.swz[q];
            } else {
                s.file = from[c0].file;
                s.index = from[c0].index;
                s.rel = from[c0].rel;
                for (uint32_t c = c0; c < 4; ++c)
                    if ((left >> c & 1) && from[c].sameRegister(from[c0])) {
                        s.swz[c] = from[c].comp;
                        mask |= 1u << c;
                    }
            }
            // Each pass covers the components that share a source register, or are literals, with
            // the first one still open. A destination with sources (a.x, 0, a.z, 1) needs two
            // moves: mask x and z from a, and mask y and w from a literal register.
            left &= ~mask;
            emit(LowerOp::Mov, mask, unmasked, 0, &d, {s});
            ++moves;
            lastSrc = s;
            lastDst = d;
            lastMask = mask;
        }
    }
    // One move of a fresh temporary the instruction before wrote: that
    // instruction writes the destination instead.
    if (dies && moves == 1 && producer != SIZE_MAX && code_.size() > before &&
        lastSrc.file == uint8_t(LowerFile::Temp) && lastSrc.rel < 0 && lastSrc.index == lastTemp_ &&
        lastMask == lastMask_ && lastDst.rel < 0) {
        bool identity = true;
        for (uint32_t c = 0; c < 4; ++c)
            identity = identity && (!(lastMask >> c & 1) || lastSrc.swz[c] == c);
        if (identity) {
            code_.resize(before);
            // The destination operand directly follows the opcode word and is one word long, as
            // emit() notes only results with a fixed register. The unmasked flag is taken from the
            // store and not from the producer, because a variable must be written under the rules
            // of the store.
            uint32_t& w = code_[producer];
            w = unmasked ? (w | vm::kInstUnmasked) : (w & ~vm::kInstUnmasked);
            code_[producer + 1] = vm::operandWord(LowerFile(lastDst.file), lastDst.index,
                                                  vm::kSwizzleIdentity, false);
        }
    }
    lastAt_ = SIZE_MAX;
}

// Works out where an assignment goes without writing anything, though index expressions are
// evaluated here. As long as the path can be followed to registers the result is Storage, and its
// places can be written directly. Once a vector or matrix is indexed dynamically, the steps below
// it become Pick or Dynamic over their parent.
LowerRef Lowerer::lref(const Expr* e) {
    LowerRef r;
    r.type = e->type;
    switch (e->kind) {
        case ExprKind::Variable: {
            const VarDecl* v = static_cast<const VariableExpr*>(e)->var;
            auto it = vars_.find(v);
            if (it == vars_.end()) {
                fail("internal error: a variable without registers");
                r.storage = zeroValue(e->type);
            } else {
                r.storage = it->second;
            }
            return r;
        }
        case ExprKind::Member: {
            auto* m = static_cast<const MemberExpr*>(e);
            LowerRef base = lref(m->base);
            const StructDecl* s = m->base->type.structDecl;
            if (base.kind == LowerRef::Kind::Storage) {
                r.storage = memberValue(base.storage, s, m->member);
                return r;
            }
            const uint32_t off = lowerMemberOffset(s, m->member);
            // The offset is into the parent's flattened scalars, so member k of the parent can be
            // replaced by place number when the parent is written back as a whole.
            for (uint32_t k = 0; k < lowerScalars(e->type); ++k)
                r.picks.push_back(off + k);
            r.kind = LowerRef::Kind::Pick;
            r.parent = std::make_shared<LowerRef>(std::move(base));
            return r;
        }
        case ExprKind::Swizzle: {
            auto* s = static_cast<const SwizzleExpr*>(e);
            LowerRef base = lref(s->base);
            if (base.kind == LowerRef::Kind::Storage) {
                r.storage.type = e->type;
                for (uint32_t k = 0; k < s->count; ++k)
                    r.storage.locs.push_back(base.storage.locs[s->comps[k]]);
                return r;
            }
            for (uint32_t k = 0; k < s->count; ++k)
                r.picks.push_back(s->comps[k]);
            r.kind = LowerRef::Kind::Pick;
            r.parent = std::make_shared<LowerRef>(std::move(base));
            return r;
        }
        case ExprKind::Index: {
            auto* x = static_cast<const IndexExpr*>(e);
            LowerRef base = lref(x->base);
            const LowerValue idx = expr(x->index);
            const Type& bt = x->base->type;
            if (bt.isArray()) {
                if (base.kind != LowerRef::Kind::Storage) {
                    fail("internal error: an array outside registers");
                    return r;
                }
                r.storage = element(base.storage, idx);
                return r;
            }
            // A matrix is indexed by rows and a vector by components. Since matrices are kept row
            // by row, element k is the run of size places from k * size; row 2 of a float3x4
            // begins at scalar 8.
            const uint32_t size = bt.shape == Shape::Matrix ? bt.cols : 1;
            const uint32_t count = bt.shape == Shape::Matrix ? bt.rows : bt.cols;
            if (isLiteral(idx.locs[0])) {
                const auto k = int32_t(literalValue(idx.locs[0]));
                if (k < 0 || uint32_t(k) >= count) {
                    // Writes nothing: a scratch register.
                    r.storage = allocStorage(e->type, false);
                    return r;
                }
                // The chosen row or component is a fixed set of places, so it can be written
                // directly and the rest of the matrix or vector stays untouched.
                if (base.kind == LowerRef::Kind::Storage) {
                    r.storage.type = e->type;
                    r.storage.locs.assign(
                        base.storage.locs.begin() + long(uint32_t(k) * size),
                        base.storage.locs.begin() + long((uint32_t(k) + 1) * size));
                    return r;
                }
                for (uint32_t c = 0; c < size; ++c)
                    r.picks.push_back(uint32_t(k) * size + c);
                r.kind = LowerRef::Kind::Pick;
                r.parent = std::make_shared<LowerRef>(std::move(base));
                return r;
            }
            r.kind = LowerRef::Kind::Dynamic;
            // The index is fixed now, because the value that is stored may be evaluated later and
            // change the variable the index came from.
            r.index = stableIndex(idx);
            r.elementSize = size;
            r.count = count;
            r.parent = std::make_shared<LowerRef>(std::move(base));
            return r;
        }
        default:
            fail("internal error: not a writable expression");
            r.storage = allocStorage(e->type, false);
            return r;
    }
}

// Gives the current value of a reference. Storage returns the variable's own places, not a copy,
// so a later write to the variable shows through; callers that need the old value copy it, as
// post-increment does.
LowerValue Lowerer::load(const LowerRef& r) {
    switch (r.kind) {
        case LowerRef::Kind::Storage:
            return r.storage;
        case LowerRef::Kind::Pick: {
            const LowerValue p = load(*r.parent);
            LowerValue v;
            v.type = r.type;
            for (uint32_t k : r.picks)
                v.locs.push_back(p.locs[k]);
            return v;
        }
        case LowerRef::Kind::Dynamic: {
            const LowerValue p = load(*r.parent);
            return dynamicPick(p.locs, r.elementSize, r.count, r.index, r.type);
        }
    }
    return LowerValue{};
}

void Lowerer::store(const LowerRef& r, const LowerValue& v, bool dies) {
    switch (r.kind) {
        case LowerRef::Kind::Storage:
            // Writes to variables stay masked, because they may stand under control flow and must
            // keep the old value where the store does not take effect.
            storeValue(r.storage, v, false, dies);
            return;
        case LowerRef::Kind::Pick: {
            LowerValue p = load(*r.parent);
            for (size_t k = 0; k < r.picks.size(); ++k)
                p.locs[r.picks[k]] = v.locs[k];
            // The parent is written from its own places with the picked ones replaced. The value
            // is not given up here, since the assignment expression may still return it as its
            // result.
            store(*r.parent, p, false);
            return;
        }
        case LowerRef::Kind::Dynamic: {
            LowerValue p = load(*r.parent);
            const LowerLocs i{r.index};
            const Type& et = r.type;
            // For each element, a select chooses between the new value and the old one, so exactly
            // the matching element changes, and an index out of range changes nothing. For v[i] =
            // s with i = 1, the result is (v.x, s, v.z, v.w).
            for (uint32_t k = 0; k < r.count && !failed_; ++k) {
                const LowerValue eq =
                    cw2(LowerOp::Ieq, Type::scalar(Base::Bool), i, {literalI(int32_t(k))});
                const LowerLocs cond = splat(eq.locs[0], r.elementSize);
                const LowerLocs old(p.locs.begin() + long(k * r.elementSize),
                                    p.locs.begin() + long((k + 1) * r.elementSize));
                const LowerValue sel = cw(LowerOp::Select, et, {&cond, &v.locs, &old});
                std::copy(sel.locs.begin(), sel.locs.end(),
                          p.locs.begin() + long(k * r.elementSize));
            }
            // Here the source may be taken over: it was selected just above into fresh temporaries
            // that nothing outside this call knows. The stored value itself lives elsewhere and
            // stays readable.
            store(*r.parent, p, true);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Expressions

LowerValue Lowerer::memberValue(const LowerValue& base, const StructDecl* s, int m) {
    const Type& t = s->members[size_t(m)].type;
    // A structure lists all scalars of all members, arrays included, so a member is a contiguous
    // part of that list. An array member has to be turned back into the form with a stride.
    const uint32_t off = lowerMemberOffset(s, m);
    const LowerLocs part(base.locs.begin() + off, base.locs.begin() + off + lowerScalars(t));
    if (t.isArray())
        return arrayValue(t, part);
    LowerValue v;
    v.type = t;
    v.locs = part;
    return v;
}

LowerValue Lowerer::castValue(const LowerValue& v, const Type& to) {
    const Type& from = v.type;
    if (from == to)
        return v;
    LowerValue out;
    out.type = to;
    if (from.isSampler() || to.isSampler()) {  // sampler to sampler2D and the like
        out.locs = v.locs;
        return out;
    }
    if (to.isStruct()) {
        std::vector<Base> bases;
        lowerBases(to, &bases);
        // A scalar cast to a structure fills each member with it. The converted place is made once
        // per base type and then shared, so casting 0 to a structure with twenty floats does not
        // convert twenty times.
        LowerLoc as[3];
        bool made[3] = {false, false, false};
        for (Base b : bases) {
            const int k = b == Base::Bool ? 0 : b == Base::Int ? 1 : 2;
            if (!made[k]) {
                as[k] = convertLocs({v.locs[0]}, from.base, b)[0];
                made[k] = true;
            }
            out.locs.push_back(as[k]);
        }
        return out;
    }
    LowerLocs shaped;
    const uint32_t n = lowerScalars(to);
    if (from.isScalarLike()) {
        shaped = convertLocs({v.locs[0]}, from.base, to.base);
        out.locs.assign(n, shaped[0]);
        return out;
    }
    if (to.isScalarLike()) {
        shaped = {v.locs[0]};
    } else if (from.shape == Shape::Matrix && to.shape == Shape::Matrix) {
        // Truncation keeps the upper left part. Going from 4x4 to 3x3, scalar 3 of the result, row
        // 1 and column 0, comes from scalar 1 * 4 + 0 = 4; taking the first nine in a row would
        // mix up the rows.
        for (uint32_t r = 0; r < to.rows; ++r)
            for (uint32_t c = 0; c < to.cols; ++c)
                shaped.push_back(v.locs[r * from.cols + c]);
    } else {
        // A shorter vector keeps the leading components. Conversion follows the selection, so no
        // code is spent on components that are dropped.
        shaped.assign(v.locs.begin(), v.locs.begin() + n);
    }
    out.locs = convertLocs(shaped, from.base, to.base);
    return out;
}

LowerValue Lowerer::indexValue(const IndexExpr* e) {
    const LowerValue base = expr(e->base);
    const LowerValue idx = expr(e->index);
    const Type& bt = e->base->type;
    if (bt.isArray())
        return element(base, idx);
    const uint32_t size = bt.shape == Shape::Matrix ? bt.cols : 1;
    const uint32_t count = bt.shape == Shape::Matrix ? bt.rows : bt.cols;
    if (isLiteral(idx.locs[0])) {
        const auto k = int32_t(literalValue(idx.locs[0]));
        // An invalid constant index yields zeros, the same result dynamicPick() gives at run time
        // for an index that matches no element.
        if (k < 0 || uint32_t(k) >= count)
            return zeroValue(e->type);
        LowerValue v;
        v.type = e->type;
        v.locs.assign(base.locs.begin() + long(uint32_t(k) * size),
                      base.locs.begin() + long((uint32_t(k) + 1) * size));
        return v;
    }
    return dynamicPick(base.locs, size, count, stableIndex(idx), e->type);
}

// Tells whether evaluating an expression may change a variable. Any call counts, without looking
// into the function, because its body may assign statics or out arguments. A wrong yes costs a
// copy, while a wrong no would let an earlier operand change after it was read.
bool Lowerer::sideEffects(const Expr* e) {
    if (!e)
        return false;
    auto it = effects_.find(e);
    if (it != effects_.end())
        return it->second;
    bool r = false;
    switch (e->kind) {
        case ExprKind::Assign:
        case ExprKind::Call:
            r = true;
            break;
        case ExprKind::Unary: {
            auto* u = static_cast<const UnaryExpr*>(e);
            r = (u->op != UnaryOp::Negate && u->op != UnaryOp::Plus && u->op != UnaryOp::Not) ||
                sideEffects(u->operand);
            break;
        }
        case ExprKind::Binary:
            r = sideEffects(static_cast<const BinaryExpr*>(e)->left) ||
                sideEffects(static_cast<const BinaryExpr*>(e)->right);
            break;
        case ExprKind::Conditional: {
            auto* c = static_cast<const ConditionalExpr*>(e);
            r = sideEffects(c->condition) || sideEffects(c->ifTrue) || sideEffects(c->ifFalse);
            break;
        }
        case ExprKind::Comma:
            r = sideEffects(static_cast<const CommaExpr*>(e)->left) ||
                sideEffects(static_cast<const CommaExpr*>(e)->right);
            break;
        case ExprKind::Intrinsic:
            for (const Expr* a : static_cast<const IntrinsicExpr*>(e)->args)
                r = r || sideEffects(a);
            break;
        case ExprKind::Construct:
            for (const Expr* a : static_cast<const ConstructExpr*>(e)->args)
                r = r || sideEffects(a);
            break;
        case ExprKind::InitList:
            for (const Expr* a : static_cast<const InitListExpr*>(e)->elements)
                r = r || sideEffects(a);
            break;
        case ExprKind::Cast:
            r = sideEffects(static_cast<const CastExpr*>(e)->operand);
            break;
        case ExprKind::Index:
            r = sideEffects(static_cast<const IndexExpr*>(e)->base) ||
                sideEffects(static_cast<const IndexExpr*>(e)->index);
            break;
        case ExprKind::Member:
            r = sideEffects(static_cast<const MemberExpr*>(e)->base);
            break;
        case ExprKind::Swizzle:
            r = sideEffects(static_cast<const SwizzleExpr*>(e)->base);
            break;
        default:
            break;
    }
    effects_[e] = r;
    return r;
}

// Literals, inputs and uniforms cannot change while a statement runs, and passing temporaries are
// not assigned again. That leaves outputs, registers marked as variables, and relative
// temporaries, for which the register reached is unknown and the cautious answer is yes.
bool Lowerer::namesVariables(const LowerValue& v) const {
    for (const LowerLoc& l : v.locs)
        if (l.file == uint8_t(LowerFile::Output) ||
            (l.file == uint8_t(LowerFile::Temp) && (l.rel >= 0 || tempVar_[l.index])))
            return true;
    return false;
}

std::vector<LowerValue> Lowerer::exprs(const std::vector<Expr*>& list) {
    std::vector<LowerValue> out;
    out.reserve(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        out.push_back(expr(list[k]));
        // In x + (x = 3), the left side is just the register of x, so without a copy the add would
        // read 3 twice. The copy is made before the later expression is lowered, and only if there
        // is such an expression.
        bool later = false;
        for (size_t j = k + 1; j < list.size() && !later; ++j)
            later = sideEffects(list[j]);
        if (later && namesVariables(out.back()))
            out.back() = copyToTemps(out.back());
    }
    return out;
}

// Lowers an expression and returns the places of its value. The result may be literals, uniforms
// or a variable's own registers, not necessarily a fresh copy, so it must not be written to except
// through lref() and store().
LowerValue Lowerer::expr(const Expr* e) {
    // After a failure nothing more is lowered, but the caller still gets a value of the right
    // shape. Void has no shape, so a float stands in for it.
    if (failed_)
        return zeroValue(e->type.isVoid() ? Type::scalar(Base::Float) : e->type);
    pos_ = e->pos;
    switch (e->kind) {
        case ExprKind::Error:
            fail("internal error: an expression that failed its checks");
            return zeroValue(Type::scalar(Base::Float));
        case ExprKind::Literal: {
            auto* l = static_cast<const LiteralExpr*>(e);
            const LowerLoc loc = e->type.base == Base::Float ? literalF(l->f)
                                 : e->type.base == Base::Int ? literalI(l->i)
                                                             : literalI(l->b ? 1 : 0);
            return scalarValue(loc, e->type.base);
        }
        case ExprKind::Variable: {
            auto* v = static_cast<const VariableExpr*>(e);
            auto it = vars_.find(v->var);
            if (it == vars_.end()) {
                fail("internal error: variable '" + v->var->name + "' has no registers");
                return zeroValue(e->type);
            }
            return it->second;
        }
        case ExprKind::Unary: {
            auto* u = static_cast<const UnaryExpr*>(e);
            const bool isFloat = e->type.base == Base::Float;
            switch (u->op) {
                case UnaryOp::Plus:
                    return expr(u->operand);
                case UnaryOp::Negate: {
                    const LowerValue a = expr(u->operand);
                    // Folding a negated literal keeps it a literal, so an index of -1 is still
                    // seen as constant and out of range. The int is negated as unsigned because
                    // the smallest int has no positive counterpart and would overflow.
                    if (a.locs.size() == 1 && isLiteral(a.locs[0])) {
                        const uint32_t w = literalValue(a.locs[0]);
                        return scalarValue(
                            isFloat ? literalF(-lowerBitsFloat(w)) : literalI(int32_t(0u - w)),
                            e->type.base);
                    }
                    return cw1(isFloat ? LowerOp::Neg : LowerOp::Ineg, a);
                }
                case UnaryOp::Not:
                    return cw1(LowerOp::Not, expr(u->operand));
                default: {
                    const LowerRef r = lref(u->operand);
                    const bool inc =
                        u->op == UnaryOp::PreIncrement || u->op == UnaryOp::PostIncrement;
                    const bool post =
                        u->op == UnaryOp::PostIncrement || u->op == UnaryOp::PostDecrement;
                    LowerValue old = load(r);
                    // The loaded value names the variable's registers, which the store below
                    // changes. Without the copy, i++ would return the new value.
                    if (post)
                        old = copyToTemps(old);
                    const LowerLocs one(old.locs.size(), isFloat ? literalF(1.0f) : literalI(1));
                    const LowerOp op = isFloat ? (inc ? LowerOp::Add : LowerOp::Sub)
                                               : (inc ? LowerOp::Iadd : LowerOp::Isub);
                    const LowerValue v = cw2(op, e->type, old.locs, one);
                    store(r, v, true);
                    // After the store, v may name a temporary that is no longer written, as its
                    // instruction can have been redirected to the variable. The variable's own
                    // places are returned instead. For a Pick or Dynamic target the store works on
                    // other temporaries, so v remains valid.
                    return post ? old : (r.kind == LowerRef::Kind::Storage ? r.storage : v);
                }
            }
        }
        case ExprKind::Binary: {
            auto* b = static_cast<const BinaryExpr*>(e);
            // Both sides are evaluated in every case, also for && and ||: the right side's side
            // effects happen even when the left side already decides the result.
            const std::vector<LowerValue> both = exprs({b->left, b->right});
            const LowerValue& l = both[0];
            const LowerValue& r = both[1];
            // The operands decide between float and int instructions. The result type would not
            // do, because comparisons give bools whatever they compare.
            const Base ob = b->left->type.base;
            const bool f = ob == Base::Float;
            switch (b->op) {
                case BinaryOp::Add:
                    return cw2(f ? LowerOp::Add : LowerOp::Iadd, e->type, l.locs, r.locs);
                case BinaryOp::Sub:
                    return cw2(f ? LowerOp::Sub : LowerOp::Isub, e->type, l.locs, r.locs);
                case BinaryOp::Mul:
                    return cw2(f ? LowerOp::Mul : LowerOp::Imul, e->type, l.locs, r.locs);
                case BinaryOp::Div:
                    return cw2(f ? LowerOp::Div : LowerOp::Idiv, e->type, l.locs, r.locs);
                case BinaryOp::Mod:
                    return cw2(f ? LowerOp::Fmod : LowerOp::Imod, e->type, l.locs, r.locs);
                case BinaryOp::Less:
                    return cw2(f ? LowerOp::Lt : LowerOp::Ilt, e->type, l.locs, r.locs);
                case BinaryOp::Greater:
                    // Greater and less-or-equal have no case of their own: a > b becomes b < a,
                    // and a <= b becomes b >= a. The operands are exchanged after evaluation, so
                    // the left side still runs first.
                    return cw2(f ? LowerOp::Lt : LowerOp::Ilt, e->type, r.locs, l.locs);
                case BinaryOp::LessEqual:
                    return cw2(f ? LowerOp::Ge : LowerOp::Ige, e->type, r.locs, l.locs);
                case BinaryOp::GreaterEqual:
                    return cw2(f ? LowerOp::Ge : LowerOp::Ige, e->type, l.locs, r.locs);
                case BinaryOp::Equal:
                    return cw2(f ? LowerOp::Eq : LowerOp::Ieq, e->type, l.locs, r.locs);
                case BinaryOp::NotEqual:
                    return cw2(f ? LowerOp::Ne : LowerOp::Ine, e->type, l.locs, r.locs);
                case BinaryOp::LogicalAnd:
                    return cw2(LowerOp::And, e->type, l.locs, r.locs);
                case BinaryOp::LogicalOr:
                    return cw2(LowerOp::Or, e->type, l.locs, r.locs);
            }
            return zeroValue(e->type);
        }
        case ExprKind::Assign: {
            auto* a = static_cast<const AssignExpr*>(e);
            // The target, with any index in it, is worked out before the value. A compound
            // assignment loads the old value after the right side, so it sees changes the right
            // side made.
            const LowerRef r = lref(a->target);
            LowerValue v = expr(a->value);
            if (a->op != AssignOp::Assign) {
                const LowerValue old = load(r);
                const bool f = e->type.base == Base::Float;
                const LowerOp op = a->op == AssignOp::Add   ? (f ? LowerOp::Add : LowerOp::Iadd)
                                   : a->op == AssignOp::Sub ? (f ? LowerOp::Sub : LowerOp::Isub)
                                   : a->op == AssignOp::Mul ? (f ? LowerOp::Mul : LowerOp::Imul)
                                                            : (f ? LowerOp::Div : LowerOp::Idiv);
                v = cw2(op, e->type, old.locs, v.locs);
            }
            store(r, v, true);
            // As with increments, the value's temporary may have been taken over by the store, so
            // a direct target returns its own registers. This is what makes a = b = c + d read b
            // for the outer assignment.
            return r.kind == LowerRef::Kind::Storage ? r.storage : v;
        }
        case ExprKind::Conditional: {
            auto* c = static_cast<const ConditionalExpr*>(e);
            // There is no branch: both results are computed and a select picks between them, so
            // side effects in either one take place whatever the condition is.
            const std::vector<LowerValue> v = exprs({c->condition, c->ifTrue, c->ifFalse});
            const LowerValue& cond = v[0];
            const LowerValue& a = v[1];
            const LowerValue& b = v[2];
            // One scalar condition is repeated for all components. A condition with as many
            // components as the results selects each component separately.
            const LowerLocs m = cond.locs.size() == a.locs.size()
                                    ? cond.locs
                                    : splat(cond.locs[0], uint32_t(a.locs.size()));
            return cw(LowerOp::Select, e->type, {&m, &a.locs, &b.locs});
        }
        case ExprKind::Comma: {
            auto* c = static_cast<const CommaExpr*>(e);
            expr(c->left);
            return expr(c->right);
        }
        case ExprKind::Call:
            return call(static_cast<const CallExpr*>(e));
        case ExprKind::Intrinsic:
            return intrinsic(static_cast<const IntrinsicExpr*>(e));
        case ExprKind::Construct: {
            auto* c = static_cast<const ConstructExpr*>(e);
            LowerValue v;
            v.type = e->type;
            // Joining the places is enough, and a vector built from parts of other registers costs
            // no move until something reads it. Operands that a later argument may change have
            // already been copied by exprs().
            for (const LowerValue& x : exprs(c->args))
                v.locs.insert(v.locs.end(), x.locs.begin(), x.locs.end());
            return v;
        }
        case ExprKind::Cast: {
            auto* c = static_cast<const CastExpr*>(e);
            return castValue(expr(c->operand), e->type);
        }
        case ExprKind::Index:
            return indexValue(static_cast<const IndexExpr*>(e));
        case ExprKind::Member: {
            auto* m = static_cast<const MemberExpr*>(e);
            return memberValue(expr(m->base), m->base->type.structDecl, m->member);
        }
        case ExprKind::Swizzle: {
            auto* s = static_cast<const SwizzleExpr*>(e);
            const LowerValue b = expr(s->base);
            LowerValue v;
            v.type = e->type;
            for (uint32_t k = 0; k < s->count; ++k)
                v.locs.push_back(b.locs[s->comps[k]]);
            return v;
        }
        case ExprKind::InitList: {
            LowerLocs all = initLocs(e->type, e);
            if (e->type.isArray())
                return arrayValue(e->type, all);
            LowerValue v;
            v.type = e->type;
            v.locs = std::move(all);
            return v;
        }
    }
    return zeroValue(e->type);
}

// The scalars of an initial value, each of its place's base type.
LowerLocs Lowerer::initLocs(const Type& t, const Expr* init) {
    if (init->kind != ExprKind::InitList)
        return flat(expr(init));
    auto* list = static_cast<const InitListExpr*>(init);
    std::vector<Base> bases;
    lowerBases(t, &bases);
    LowerLocs out;
    const std::vector<LowerValue> values = exprs(list->elements);
    for (size_t e = 0; e < values.size(); ++e) {
        const Expr* x = list->elements[e];
        for (const LowerLoc& l : values[e].locs) {
            if (out.size() >= bases.size())
                break;
            out.push_back(convertLocs({l}, x->type.base, bases[out.size()])[0]);
        }
    }
    // Positions the list does not reach become 0, which also guarantees the size the following
    // store expects.
    out.resize(bases.size(), zeroLoc());
    return out;
}

// ---------------------------------------------------------------------------
// Intrinsic functions

LowerValue Lowerer::vecMat(const LowerLocs& v, const LowerLocs& m, uint32_t n, uint32_t cols) {
    LowerValue out;
    out.type = Type::vector(Base::Float, int(cols));
    bool byColumns = true;
    std::vector<LowerLocs> columns(cols);
    for (uint32_t j = 0; j < cols; ++j) {
        for (uint32_t i = 0; i < n; ++i)
            columns[j].push_back(m[i * cols + j]);
        byColumns = byColumns && oneRegister(columns[j].data(), n);
    }
    if (byColumns && n > 1) {
        // One dot product per column.
        const LowerOperand x = operandOf(v.data(), n);
        LowerOperand cs[4];
        for (uint32_t j = 0; j < cols; ++j)
            cs[j] = operandOf(columns[j].data(), n);
        const uint32_t t = allocTemps(1, false);
        const LowerOperand d = tempOperand(t);
        const LowerOp op = n == 2 ? LowerOp::Dp2 : n == 3 ? LowerOp::Dp3 : LowerOp::Dp4;
        for (uint32_t j = 0; j < cols; ++j) {
            // Each dot product writes a single component, bit j of the mask, of the same register,
            // so the result can be read later as one operand.
            emit(op, 1u << j, true, 0, &d, {x, cs[j]});
            out.locs.push_back(LowerLoc{uint8_t(LowerFile::Temp), uint8_t(j), -1, t});
        }
        // The last instruction wrote one component only. Clearing the note keeps a store from
        // redirecting that one while the others still go to the temporary.
        lastAt_ = SIZE_MAX;
        return out;
    }
    // A sum of rows scaled by the vector's components.
    const Type rt = Type::vector(Base::Float, int(cols));
    const LowerLocs row0(m.begin(), m.begin() + cols);
    // For a 2 by 2 matrix this computes v.x * row0 and then v.y * row1 plus that. It takes one
    // multiply and n - 1 multiply-adds, and a vector of length 1 needs the multiply alone.
    LowerValue acc = cw2(LowerOp::Mul, rt, splat(v[0], cols), row0);
    for (uint32_t i = 1; i < n; ++i) {
        const LowerLocs row(m.begin() + long(i * cols), m.begin() + long((i + 1) * cols));
        const LowerLocs s = splat(v[i], cols);
        acc = cw(LowerOp::Mad, rt, {&s, &row, &acc.locs});
    }
    return acc;
}

// The counterpart of vecMat() for a matrix of rows by n and a column vector. Here the rows are
// what a dot product needs in one register, so matrices in temporaries and row-major uniforms take
// the short way, and column-major uniforms are summed by columns.
LowerValue Lowerer::matVec(const LowerLocs& m, const LowerLocs& v, uint32_t rows, uint32_t n) {
    LowerValue out;
    out.type = Type::vector(Base::Float, int(rows));
    bool byRows = true;
    for (uint32_t i = 0; i < rows; ++i)
        byRows = byRows && oneRegister(m.data() + i * n, n);
    if (byRows && n > 1) {
        const LowerOperand x = operandOf(v.data(), n);
        LowerOperand rs[4];
        for (uint32_t i = 0; i < rows; ++i)
            rs[i] = operandOf(m.data() + i * n, n);
        const uint32_t t = allocTemps(1, false);
        const LowerOperand d = tempOperand(t);
        const LowerOp op = n == 2 ? LowerOp::Dp2 : n == 3 ? LowerOp::Dp3 : LowerOp::Dp4;
        for (uint32_t i = 0; i < rows; ++i) {
            emit(op, 1u << i, true, 0, &d, {rs[i], x});
            out.locs.push_back(LowerLoc{uint8_t(LowerFile::Temp), uint8_t(i), -1, t});
        }
        lastAt_ = SIZE_MAX;
        return out;
    }
    // A sum of columns scaled by the vector's components.
    const Type rt = Type::vector(Base::Float, int(rows));
    auto column = [&](uint32_t j) {
        LowerLocs c;
        for (uint32_t i = 0; i < rows; ++i)
            c.push_back(m[i * n + j]);
        return c;
    };
    LowerValue acc = cw2(LowerOp::Mul, rt, column(0), splat(v[0], rows));
    for (uint32_t j = 1; j < n; ++j) {
        const LowerLocs c = column(j);
        const LowerLocs s = splat(v[j], rows);
        acc = cw(LowerOp::Mad, rt, {&c, &s, &acc.locs});
    }
    return acc;
}

LowerValue Lowerer::mulValue(const IntrinsicExpr* e, const LowerValue& a, const LowerValue& b) {
    const Type& at = e->args[0]->type;
    const Type& bt = e->args[1]->type;
    // The scalar cases come first because the rest relies on shapes and sizes. The order of the
    // operands is kept, so that a vector on the left is a row and one on the right is a column.
    if (at.isScalarLike())
        return cw2(LowerOp::Mul, e->type, splat(a.locs[0], uint32_t(b.locs.size())), b.locs);
    if (bt.isScalarLike())
        return cw2(LowerOp::Mul, e->type, a.locs, splat(b.locs[0], uint32_t(a.locs.size())));
    if (at.shape == Shape::Vector && bt.shape == Shape::Vector)
        return scalarValue(dot(a.locs, b.locs), Base::Float);
    if (at.shape == Shape::Vector)
        return vecMat(a.locs, b.locs, bt.rows, bt.cols);
    if (bt.shape == Shape::Vector)
        return matVec(a.locs, b.locs, at.rows, at.cols);
    LowerValue out;
    out.type = e->type;
    // Each row of the left matrix goes through vecMat() as a row vector, which gives one row of
    // the product. The rows are appended in order, so the result has the usual row by row layout.
    for (uint32_t i = 0; i < at.rows; ++i) {
        const LowerLocs row(a.locs.begin() + long(i * at.cols),
                            a.locs.begin() + long((i + 1) * at.cols));
        const LowerValue r = vecMat(row, b.locs, bt.rows, bt.cols);
        out.locs.insert(out.locs.end(), r.locs.begin(), r.locs.end());
    }
    return out;
}

LowerValue Lowerer::texture(const IntrinsicExpr* e) {
    const LowerValue s = expr(e->args[0]);
    const LowerValue coord = expr(e->args[1]);
    // The sampler has to be known while the program is generated, because its unit goes into the
    // instruction itself. Inlining makes this work for sampler parameters too, as they share the
    // argument's place.
    if (s.locs.empty() || s.locs[0].file != kLowerSamplerFile) {
        fail("internal error: a texture read without a sampler");
        return zeroValue(e->type);
    }
    const uint32_t unit = s.locs[0].index;
    if (unit >= vm::kMaxSamplerUnits) {
        fail("sampler register s" + std::to_string(unit) + " is past s" +
             std::to_string(vm::kMaxSamplerUnits - 1));
        return zeroValue(e->type);
    }
    // These defaults are what a plain 2D lookup uses, which is why Tex2D has no case below.
    vm::TexKind kind = vm::TexKind::Tex2D;
    vm::TexMode mode = vm::TexMode::Plain;
    switch (e->op) {
        case Intrinsic::Tex1D:
            kind = vm::TexKind::Tex1D;
            break;
        case Intrinsic::Tex2DLod:
            mode = vm::TexMode::Lod;
            break;
        case Intrinsic::Tex2DBias:
            mode = vm::TexMode::Bias;
            break;
        case Intrinsic::Tex2DProj:
            mode = vm::TexMode::Proj;
            break;
        case Intrinsic::Tex2DGrad:
            mode = vm::TexMode::Grad;
            break;
        case Intrinsic::Tex3D:
            kind = vm::TexKind::Tex3D;
            break;
        case Intrinsic::TexCube:
            kind = vm::TexKind::Cube;
            break;
        case Intrinsic::TexCubeLod:
            kind = vm::TexKind::Cube;
            mode = vm::TexMode::Lod;
            break;
        default:
            break;
    }
    const LowerOperand c = operandOf(coord.locs.data(), uint32_t(coord.locs.size()));
    LowerOperand gx, gy;
    if (mode == vm::TexMode::Grad) {
        const LowerValue dx = expr(e->args[2]);
        const LowerValue dy = expr(e->args[3]);
        gx = operandOf(dx.locs.data(), uint32_t(dx.locs.size()));
        gy = operandOf(dy.locs.data(), uint32_t(dy.locs.size()));
    }
    const uint32_t t = allocTemps(1, false);
    const LowerOperand d = tempOperand(t);
    // Unit, kind and mode share the aux word, so none of them takes an operand. The read fills all
    // four components, whatever part of the result is used later.
    const uint32_t aux = vm::texAux(unit, kind, mode);
    if (mode == vm::TexMode::Grad)
        emit(LowerOp::Tex, 0xF, true, aux, &d, {c, gx, gy});
    else
        emit(LowerOp::Tex, 0xF, true, aux, &d, {c});
    LowerValue v;
    v.type = e->type;
    for (uint8_t k = 0; k < 4; ++k)
        v.locs.push_back(LowerLoc{uint8_t(LowerFile::Temp), k, -1, t});
    return v;
}

LowerValue Lowerer::intrinsic(const IntrinsicExpr* e) {
    const Type& t = e->type;
    const Type f1 = Type::scalar(Base::Float);
    // Texture reads leave before the arguments are evaluated below, since texture() evaluates them
    // itself; going through both would emit their code twice.
    switch (e->op) {
        case Intrinsic::Tex1D:
        case Intrinsic::Tex2D:
        case Intrinsic::Tex2DLod:
        case Intrinsic::Tex2DBias:
        case Intrinsic::Tex2DProj:
        case Intrinsic::Tex2DGrad:
        case Intrinsic::Tex3D:
        case Intrinsic::TexCube:
        case Intrinsic::TexCubeLod:
            return texture(e);
        default:
            break;
    }
    const std::vector<LowerValue> a = exprs(e->args);
    if (failed_)
        return zeroValue(t.isVoid() ? f1 : t);
    auto one = [&](const LowerValue& v, float f) { return LowerLocs(v.locs.size(), literalF(f)); };
    switch (e->op) {
        case Intrinsic::Abs:
            return cw1(LowerOp::Abs, a[0]);
        case Intrinsic::Saturate:
            return cw1(LowerOp::Sat, a[0]);
        case Intrinsic::Clamp:
            // The upper bound is applied last, so it wins when the bounds are the wrong way round:
            // clamping 5 to 10 and 2 first gives 10 and then 2.
            return cw2(LowerOp::Min, t, cw2(LowerOp::Max, t, a[0].locs, a[1].locs).locs, a[2].locs);
        case Intrinsic::Min:
            return cw2(LowerOp::Min, t, a[0].locs, a[1].locs);
        case Intrinsic::Max:
            return cw2(LowerOp::Max, t, a[0].locs, a[1].locs);
        case Intrinsic::Lerp: {
            // Computes a + s * (b - a), so s = 0 gives a; with a = 2, b = 6 and s = 0.25 the
            // result is 2 + 0.25 * 4 = 3.
            const LowerValue d = cw2(LowerOp::Sub, t, a[1].locs, a[0].locs);
            const LowerValue m = cw2(LowerOp::Mul, t, a[2].locs, d.locs);
            return cw2(LowerOp::Add, t, a[0].locs, m.locs);
        }
        case Intrinsic::Dot:
            return scalarValue(dot(a[0].locs, a[1].locs), Base::Float);
        case Intrinsic::Cross: {
            // The cyclic orders yzx and zxy are plain swizzles and emit nothing, so the product
            // takes two multiplies and a subtraction.
            auto perm = [](const LowerLocs& v, int x, int y, int z) {
                return LowerLocs{v[size_t(x)], v[size_t(y)], v[size_t(z)]};
            };
            const LowerValue p =
                cw2(LowerOp::Mul, t, perm(a[0].locs, 1, 2, 0), perm(a[1].locs, 2, 0, 1));
            const LowerValue q =
                cw2(LowerOp::Mul, t, perm(a[0].locs, 2, 0, 1), perm(a[1].locs, 1, 2, 0));
            return cw2(LowerOp::Sub, t, p.locs, q.locs);
        }
        case Intrinsic::Normalize: {
            const LowerLoc d = dot(a[0].locs, a[0].locs);
            const LowerValue len = cw1(LowerOp::Sqrt, scalarValue(d, Base::Float));
            return cw2(LowerOp::Div, t, a[0].locs, splat(len.locs[0], uint32_t(a[0].locs.size())));
        }
        case Intrinsic::Length:
            return cw1(LowerOp::Sqrt, scalarValue(dot(a[0].locs, a[0].locs), Base::Float));
        case Intrinsic::Distance: {
            const LowerValue d = cw2(LowerOp::Sub, e->args[0]->type, a[0].locs, a[1].locs);
            return cw1(LowerOp::Sqrt, scalarValue(dot(d.locs, d.locs), Base::Float));
        }
        case Intrinsic::Pow:
            return cw2(LowerOp::Pow, t, a[0].locs, a[1].locs);
        case Intrinsic::Exp:
            return cw1(LowerOp::Exp, a[0]);
        case Intrinsic::Exp2:
            return cw1(LowerOp::Exp2, a[0]);
        case Intrinsic::Log:
            return cw1(LowerOp::Log, a[0]);
        case Intrinsic::Log2:
            return cw1(LowerOp::Log2, a[0]);
        case Intrinsic::Sqrt:
            return cw1(LowerOp::Sqrt, a[0]);
        case Intrinsic::Rsqrt:
            return cw1(LowerOp::Rsq, a[0]);
        case Intrinsic::Sin:
            return cw1(LowerOp::Sin, a[0]);
        case Intrinsic::Cos:
            return cw1(LowerOp::Cos, a[0]);
        case Intrinsic::Tan:
            return cw1(LowerOp::Tan, a[0]);
        case Intrinsic::Asin:
            return cw1(LowerOp::Asin, a[0]);
        case Intrinsic::Acos:
            return cw1(LowerOp::Acos, a[0]);
        case Intrinsic::Atan:
            return cw1(LowerOp::Atan, a[0]);
        case Intrinsic::Atan2:
            return cw2(LowerOp::Atan2, t, a[0].locs, a[1].locs);
        case Intrinsic::Floor:
            return cw1(LowerOp::Floor, a[0]);
        case Intrinsic::Ceil:
            return cw1(LowerOp::Ceil, a[0]);
        case Intrinsic::Frac:
            return cw1(LowerOp::Frc, a[0]);
        case Intrinsic::Fmod:
            return cw2(LowerOp::Fmod, t, a[0].locs, a[1].locs);
        case Intrinsic::Step: {
            const Type bt = lowerWithBase(t, Base::Bool);
            // step(edge, x) is x >= edge, with the operands exchanged. The comparison gives 0 or 1
            // as an int, which then has to be converted to a float.
            const LowerValue ge = cw2(LowerOp::Ge, bt, a[1].locs, a[0].locs);
            return cw(LowerOp::Itof, t, {&ge.locs});
        }
        case Intrinsic::Smoothstep: {
            const LowerValue num = cw2(LowerOp::Sub, t, a[2].locs, a[0].locs);
            const LowerValue den = cw2(LowerOp::Sub, t, a[1].locs, a[0].locs);
            // The position between the edges is limited to 0 to 1 and then shaped by s * s * (3 -
            // 2 * s). At the middle, s = 0.5 gives 0.25 * 2 = 0.5.
            const LowerValue s = cw1(LowerOp::Sat, cw2(LowerOp::Div, t, num.locs, den.locs));
            const LowerValue tt = cw2(LowerOp::Mul, t, s.locs, s.locs);
            const LowerValue two = cw2(LowerOp::Mul, t, one(s, 2.0f), s.locs);
            const LowerValue k = cw2(LowerOp::Sub, t, one(s, 3.0f), two.locs);
            return cw2(LowerOp::Mul, t, tt.locs, k.locs);
        }
        case Intrinsic::Sign: {
            const Type bt = lowerWithBase(t, Base::Bool);
            const LowerLocs zero = one(a[0], 0.0f);
            const LowerValue pos = cw2(LowerOp::Lt, bt, zero, a[0].locs);
            const LowerValue neg = cw2(LowerOp::Lt, bt, a[0].locs, zero);
            // The two comparisons are ints of 0 or 1, so their difference is the sign: for -3 it
            // is 0 - 1 = -1, and for 0 it is 0 - 0 = 0.
            return cw2(LowerOp::Isub, t, pos.locs, neg.locs);
        }
        case Intrinsic::Reflect: {
            // Computes i - 2 * dot(n, i) * n, where the first argument is the incoming direction
            // and the second the normal. The normal is used as given and not brought to unit
            // length.
            const LowerLoc d = dot(a[1].locs, a[0].locs);
            const LowerValue k = cw2(LowerOp::Mul, f1, {literalF(2.0f)}, {d});
            const uint32_t n = uint32_t(a[0].locs.size());
            const LowerValue s = cw2(LowerOp::Mul, t, splat(k.locs[0], n), a[1].locs);
            return cw2(LowerOp::Sub, t, a[0].locs, s.locs);
        }
        case Intrinsic::Refract: {
            const uint32_t n = uint32_t(a[0].locs.size());
            const LowerLocs eta{a[2].locs[0]};
            const LowerLocs d{dot(a[1].locs, a[0].locs)};
            const LowerValue dd = cw2(LowerOp::Mul, f1, d, d);
            const LowerValue om = cw2(LowerOp::Sub, f1, {literalF(1.0f)}, dd.locs);
            const LowerValue ee = cw2(LowerOp::Mul, f1, eta, eta);
            const LowerValue ek = cw2(LowerOp::Mul, f1, ee.locs, om.locs);
            // k is 1 - eta * eta * (1 - d * d), with d the dot product of normal and direction. It
            // is negative when no refracted ray exists: eta = 1.5 and d = 0 give 1 - 2.25 = -1.25.
            const LowerValue k = cw2(LowerOp::Sub, f1, {literalF(1.0f)}, ek.locs);
            const LowerValue ed = cw2(LowerOp::Mul, f1, eta, d);
            const LowerValue sk = cw1(LowerOp::Sqrt, k);
            const LowerValue f = cw2(LowerOp::Add, f1, ed.locs, sk.locs);
            const LowerValue ei = cw2(LowerOp::Mul, t, splat(eta[0], n), a[0].locs);
            const LowerValue fn = cw2(LowerOp::Mul, t, splat(f.locs[0], n), a[1].locs);
            const LowerValue r = cw2(LowerOp::Sub, t, ei.locs, fn.locs);
            const LowerValue neg =
                cw2(LowerOp::Lt, Type::scalar(Base::Bool), k.locs, {literalF(0.0f)});
            // The square root was taken without a test, so for negative k the vector in r is
            // meaningless. The select replaces it by zeros, and no branch is needed.
            const LowerLocs cond = splat(neg.locs[0], n);
            const LowerLocs zero = one(a[0], 0.0f);
            return cw(LowerOp::Select, t, {&cond, &zero, &r.locs});
        }
        case Intrinsic::Mul:
            return mulValue(e, a[0], a[1]);
        case Intrinsic::Transpose: {
            const Type& at = e->args[0]->type;
            LowerValue v;
            v.type = t;
            // Only the places are reordered. Scalar (r, c) of the result is (c, r) of the
            // argument, found at c * at.cols + r, because the argument is listed by its own rows.
            for (uint32_t r = 0; r < at.cols; ++r)
                for (uint32_t c = 0; c < at.rows; ++c)
                    v.locs.push_back(a[0].locs[c * at.cols + r]);
            return v;
        }
        case Intrinsic::Ddx:
            return cw1(LowerOp::Dsx, a[0]);
        case Intrinsic::Ddy:
            return cw1(LowerOp::Dsy, a[0]);
        case Intrinsic::Fwidth: {
            const LowerValue x = cw1(LowerOp::Abs, cw1(LowerOp::Dsx, a[0]));
            const LowerValue y = cw1(LowerOp::Abs, cw1(LowerOp::Dsy, a[0]));
            return cw2(LowerOp::Add, t, x.locs, y.locs);
        }
        case Intrinsic::Any:
        case Intrinsic::All: {
            const LowerLocs b = convertLocs(flat(a[0]), e->args[0]->type.base, Base::Bool);
            // The components are reduced to bools first and then joined one after the other, so
            // four components take three instructions. A single one needs none beyond its
            // conversion.
            LowerLocs acc{b[0]};
            for (size_t k = 1; k < b.size(); ++k)
                acc = cw2(e->op == Intrinsic::Any ? LowerOp::Or : LowerOp::And,
                          Type::scalar(Base::Bool), acc, {b[k]})
                          .locs;
            return scalarValue(acc[0], Base::Bool);
        }
        case Intrinsic::Clip: {
            const LowerLocs& x = a[0].locs;
            const Type& xt = e->args[0]->type;
            // The chunks follow the registers, so a matrix kept row by row is tested without
            // gathering. The mask covers just the components that exist, as the repeated last
            // selector should not count as another one.
            const uint32_t chunk = xt.shape == Shape::Matrix ? xt.cols : 4;
            for (uint32_t first = 0; first < x.size(); first += chunk) {
                const uint32_t len = std::min<uint32_t>(chunk, uint32_t(x.size()) - first);
                const LowerOperand o = operandOf(x.data() + first, len);
                emit(LowerOp::Kill, (1u << len) - 1, false, 0, nullptr, {o});
            }
            // The call has no value of its own, but expr() must return something that can be
            // indexed.
            return zeroValue(f1);
        }
        default:
            break;
    }
    fail("internal error: intrinsic '" + std::string(intrinsicName(e->op)) + "'");
    return zeroValue(t.isVoid() ? f1 : t);
}

// ---------------------------------------------------------------------------
// Calls

LowerValue Lowerer::call(const CallExpr* e) {
    const FunctionDecl* f = e->function;
    if (++calls_ > kLowerMaxCalls) {
        fail("the program calls functions more than " + std::to_string(kLowerMaxCalls) +
             " times once they are inlined");
        return zeroValue(e->type.isVoid() ? Type::scalar(Base::Float) : e->type);
    }
    if (!f->body) {
        fail("internal error: function '" + f->name + "' has no body");
        return zeroValue(e->type);
    }
    struct Arg {
        LowerValue value;
        LowerRef ref;
    };
    std::vector<Arg> args(e->args.size());
    for (size_t i = 0; i < e->args.size(); ++i) {
        const VarDecl* p = f->params[i];
        if (p->dir == ParamDir::In) {
            args[i].value = expr(e->args[i]);
            // The same rule as in exprs(): an argument that names a variable is copied if a later
            // argument may change it. It is repeated here because out arguments need a reference
            // and not a value.
            bool later = false;
            for (size_t j = i + 1; j < e->args.size() && !later; ++j)
                later = sideEffects(e->args[j]);
            if (later && namesVariables(args[i].value))
                args[i].value = copyToTemps(args[i].value);
        } else {
            // The target of an out argument is settled before the call, so a[i] keeps meaning the
            // element that i named then, even if the function changes i.
            args[i].ref = lref(e->args[i]);
            if (p->dir == ParamDir::InOut)
                args[i].value = load(args[i].ref);
        }
    }
    // Bind the parameters, keeping what the names meant before.
    std::vector<std::pair<const VarDecl*, std::unique_ptr<LowerValue>>> saved;
    // The arguments of a call have all been evaluated when this starts, so binding a parameter
    // cannot disturb the evaluation of another argument.
    auto bind = [&](const VarDecl* v, LowerValue value) {
        auto it = vars_.find(v);
        saved.emplace_back(v,
                           it == vars_.end() ? nullptr : std::make_unique<LowerValue>(it->second));
        vars_[v] = std::move(value);
    };
    std::vector<LowerValue> params(e->args.size());
    for (size_t i = 0; i < e->args.size(); ++i) {
        const VarDecl* p = f->params[i];
        if (p->dir == ParamDir::In && !written_.count(p)) {
            bool alias = true;
            // A static may be assigned inside the function while the parameter must keep the value
            // passed in, so an argument in a static's registers is copied. The caller's locals are
            // out of the function's reach and can be shared.
            for (const LowerLoc& l : args[i].value.locs)
                alias = alias && !(l.file == uint8_t(LowerFile::Temp) && l.index < staticEnd_);
            if (alias) {
                params[i] = args[i].value;
                bind(p, args[i].value);
                // The parameter may be read many times, so the instruction that produced it must
                // keep writing its temporary. Otherwise a first statement such as y = p could
                // redirect it to y and leave later reads of p without a value.
                lastAt_ = SIZE_MAX;
                continue;
            }
        }
        params[i] = allocStorage(p->type, true);
        if (p->dir == ParamDir::Out)
            zeroFill(params[i]);
        else
            storeValue(params[i], args[i].value, true, true);
        bind(p, params[i]);
    }

    Frame fr;
    fr.f = f;
    fr.block = needsBlock(f);
    if (!f->returnType.isVoid() && fr.block) {
        fr.ret = allocStorage(f->returnType, true);
        // The result starts at zero, which is what the caller gets where no return statement is
        // reached.
        zeroFill(fr.ret);
    }
    frames_.push_back(std::move(fr));
    if (frames_.back().block) {
        emit(LowerOp::Block, 0, false, 0, nullptr, {});
        flow_.push_back(false);
        // Recorded after the push, so it is the index of this function's own BLOCK. Loops opened
        // later in the body lie above it.
        frames_.back().flowBase = flow_.size() - 1;
        if (++depth_ > vm::kMaxNesting)
            fail("control flow is nested more than " + std::to_string(vm::kMaxNesting) + " deep");
    }
    body(f);
    if (frames_.back().block) {
        emit(LowerOp::Endblock, 0, false, 0, nullptr, {});
        flow_.pop_back();
        --depth_;
    }
    Frame done = std::move(frames_.back());
    frames_.pop_back();

    // Copied back after the BLOCK is closed, so that early returns reach this code as well.
    // Parameters are stored in order: when two out arguments name the same variable, the last one
    // wins.
    for (size_t i = 0; i < e->args.size(); ++i)
        if (f->params[i]->dir != ParamDir::In)
            store(args[i].ref, params[i], false);
    // Undone in reverse order, so that if a variable had been bound twice the oldest meaning would
    // be the one left.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->second)
            vars_[it->first] = std::move(*it->second);
        else
            vars_.erase(it->first);
    }
    if (f->returnType.isVoid())
        return zeroValue(Type::scalar(Base::Float));
    if (done.block)
        return done.ret;
    if (!done.captured) {
        fail("internal error: function '" + f->name + "' returned nothing");
        return zeroValue(f->returnType);
    }
    return done.capture;
}

// Decides whether returns need a construct to leave. A sole return as the last top-level statement
// does not, and neither does a void function without one. A return inside an if, even the only
// one, does. A function with a value but no return also gets one, so that its zero-filled result
// registers exist.
bool Lowerer::needsBlock(const FunctionDecl* f) {
    auto it = blockNeeded_.find(f);
    if (it != blockNeeded_.end())
        return it->second;
    int returns = 0;
    std::vector<const Stmt*> todo{f->body};
    while (!todo.empty()) {
        const Stmt* s = todo.back();
        todo.pop_back();
        // An if without an else puts a null on the list, so nulls have to be skipped here.
        if (!s)
            continue;
        switch (s->kind) {
            case StmtKind::Return:
                ++returns;
                break;
            case StmtKind::Block:
                for (const Stmt* b : static_cast<const BlockStmt*>(s)->body)
                    todo.push_back(b);
                break;
            case StmtKind::If:
                todo.push_back(static_cast<const IfStmt*>(s)->then);
                todo.push_back(static_cast<const IfStmt*>(s)->otherwise);
                break;
            case StmtKind::For:
                todo.push_back(static_cast<const ForStmt*>(s)->body);
                break;
            case StmtKind::While:
                todo.push_back(static_cast<const WhileStmt*>(s)->body);
                break;
            case StmtKind::Do:
                todo.push_back(static_cast<const DoStmt*>(s)->body);
                break;
            default:
                break;
        }
    }
    const auto& top = f->body->body;
    const bool lastIsReturn = !top.empty() && top.back()->kind == StmtKind::Return;
    const bool need =
        returns > 1 || (returns == 1 && !lastIsReturn) || (returns == 0 && !f->returnType.isVoid());
    blockNeeded_[f] = need;
    return need;
}

// The function's body: its top-level variables (and the value its final
// return gives back) stay in their registers until the caller's statement
// ends.
void Lowerer::body(const FunctionDecl* f) {
    for (const Stmt* s : f->body->body) {
        if (failed_)
            return;
        // The test compares statements by address, so only the one at the end of the function's
        // top level matches, not a return nested in a block.
        const bool final = s == f->body->body.back() && s->kind == StmtKind::Return;
        if (s->kind == StmtKind::Declaration) {
            stmt(s);
        } else if (final) {
            const uint32_t mark = top_;
            stmt(s);
            // With a BLOCK, or in the entry, the value has been copied into the result registers,
            // and its temporaries can go. Otherwise the caller is about to use the very places the
            // return produced, so they must stay allocated.
            if (frames_.back().block || frames_.back().entry)
                top_ = mark;
        } else {
            stmt(s);
        }
    }
}

// ---------------------------------------------------------------------------
// Statements

void Lowerer::emitCondition(LowerOp op, uint32_t aux, const LowerValue& c) {
    // Conditions are tested on one scalar, component 0 of the value.
    const LowerOperand o = operandOf(c.locs.data(), 1);
    emit(op, 0, false, aux, nullptr, {o});
}

void Lowerer::declare(const VarDecl* v) {
    pos_ = v->pos;
    // The variable is allocated before its initializer is lowered, so the temporaries of the
    // initializer lie above it and the reset of top_ frees them without touching the variable.
    LowerValue storage = allocStorage(v->type, true);
    const uint32_t mark = top_;
    if (v->init) {
        storeLocs(flat(storage), initLocs(v->type, v->init), true, true);
    } else {
        zeroFill(storage);
    }
    top_ = mark;
    // Bound last, so the name gets its meaning after the initializer. A function that is inlined
    // twice declares its locals twice, and the later registers simply replace the earlier ones.
    vars_[v] = std::move(storage);
}

void Lowerer::stmt(const Stmt* s) {
    if (!s || failed_)
        return;
    pos_ = s->pos;
    switch (s->kind) {
        // Everything declared inside ends with the block, so its registers are reused by what
        // follows. Entries in vars_ stay behind but are not looked up any more outside the scope.
        case StmtKind::Block: {
            const uint32_t mark = top_;
            for (const Stmt* b : static_cast<const BlockStmt*>(s)->body)
                stmt(b);
            top_ = mark;
            return;
        }
        case StmtKind::Declaration:
            for (const VarDecl* v : static_cast<const DeclStmt*>(s)->vars)
                declare(v);
            return;
        case StmtKind::Expression: {
            const uint32_t mark = top_;
            expr(static_cast<const ExprStmt*>(s)->expr);
            top_ = mark;
            return;
        }
        case StmtKind::If: {
            auto* i = static_cast<const IfStmt*>(s);
            const uint32_t mark = top_;
            emitCondition(LowerOp::If, 0, expr(i->condition));
            // The condition is consumed by the IF instruction, so its registers are free for both
            // branches. Restoring the same mark after each branch lets the two use the same
            // registers.
            top_ = mark;
            if (++depth_ > vm::kMaxNesting)
                fail("control flow is nested more than " + std::to_string(vm::kMaxNesting) +
                     " deep");
            stmt(i->then);
            top_ = mark;
            if (i->otherwise) {
                emit(LowerOp::Else, 0, false, 0, nullptr, {});
                stmt(i->otherwise);
                top_ = mark;
            }
            emit(LowerOp::Endif, 0, false, 0, nullptr, {});
            --depth_;
            return;
        }
        // All three loops share one form: LOOP, the test for for and while, the body, the CONT
        // point, the step, the test for do, and ENDLOOP. A for loop without a condition has no
        // test and ends through a break or return.
        case StmtKind::For:
        case StmtKind::While:
        case StmtKind::Do: {
            const uint32_t mark = top_;
            const Expr* cond = nullptr;
            const Expr* step = nullptr;
            const Stmt* loopBody = nullptr;
            if (s->kind == StmtKind::For) {
                auto* f = static_cast<const ForStmt*>(s);
                stmt(f->init);
                cond = f->condition;
                step = f->step;
                loopBody = f->body;
            } else if (s->kind == StmtKind::While) {
                cond = static_cast<const WhileStmt*>(s)->condition;
                loopBody = static_cast<const WhileStmt*>(s)->body;
            } else {
                cond = static_cast<const DoStmt*>(s)->condition;
                loopBody = static_cast<const DoStmt*>(s)->body;
            }
            // Taken after the init statement, so the loop variable outlives each iteration while
            // everything above it is released. The mark taken earlier frees the loop variable too,
            // at the end.
            const uint32_t inner = top_;
            emit(LowerOp::Loop, 0, false, 0, nullptr, {});
            flow_.push_back(true);
            if (++depth_ > vm::kMaxNesting)
                fail("control flow is nested more than " + std::to_string(vm::kMaxNesting) +
                     " deep");
            // Leaves one construct, the loop itself, when the condition is zero. This avoids an
            // extra instruction to negate the condition.
            const uint32_t breakIfZero = 1 | vm::kAuxWhenZero;
            if (cond && s->kind != StmtKind::Do) {
                emitCondition(LowerOp::Breakc, breakIfZero, expr(cond));
                top_ = inner;
            }
            stmt(loopBody);
            top_ = inner;
            // This is where a continue goes on, so the step and the test of a do loop have to come
            // after it; otherwise continue would skip them.
            emit(LowerOp::Cont, 0, false, 0, nullptr, {});
            if (step) {
                expr(step);
                top_ = inner;
            }
            if (cond && s->kind == StmtKind::Do) {
                emitCondition(LowerOp::Breakc, breakIfZero, expr(cond));
                top_ = inner;
            }
            emit(LowerOp::Endloop, 0, false, 0, nullptr, {});
            flow_.pop_back();
            --depth_;
            top_ = mark;
            return;
        }
        case StmtKind::Break:
            // One level is enough: BLOCKs come from inlined calls, which are closed again before
            // the statement ends, so the innermost open construct is the loop the break was
            // written in. IFs are not counted in flow_.
            emit(LowerOp::Break, 0, false, 1, nullptr, {});
            return;
        case StmtKind::Continue:
            emit(LowerOp::Continue, 0, false, 0, nullptr, {});
            return;
        case StmtKind::Return: {
            auto* r = static_cast<const ReturnStmt*>(s);
            Frame& fr = frames_.back();
            const bool final = s == fr.f->body->body.back();
            if (r->value) {
                const LowerValue v = expr(r->value);
                // Fetched again because the expression may have inlined other functions. Growing
                // frames_ can move its elements, and the reference taken before would then point
                // to freed memory.
                Frame& f2 = frames_.back();
                if (f2.block || f2.entry) {
                    storeValue(f2.ret, v, false, true);
                } else {
                    f2.captured = true;
                    f2.capture = v;
                }
            }
            Frame& f3 = frames_.back();
            // Leaves everything up to and including the function's own BLOCK. With a caller's loop
            // at 0, the BLOCK at 1 and a loop inside at 2, the count is 3 - 1 = 2, so the caller's
            // loop goes on. The last statement falls out of the BLOCK by itself.
            if (f3.block && !final)
                emit(LowerOp::Break, 0, false, uint32_t(flow_.size() - f3.flowBase), nullptr, {});
            return;
        }
        case StmtKind::Discard:
            emit(LowerOp::Discard, 0, false, 0, nullptr, {});
            return;
        case StmtKind::Empty:
            return;
    }
}

// ---------------------------------------------------------------------------
// What is written

void Lowerer::noteWrites(const Expr* e) {
    if (!e)
        return;
    switch (e->kind) {
        case ExprKind::Unary: {
            auto* u = static_cast<const UnaryExpr*>(e);
            if (u->op != UnaryOp::Negate && u->op != UnaryOp::Plus && u->op != UnaryOp::Not) {
                const Expr* root = lowerRoot(u->operand);
                if (root->kind == ExprKind::Variable)
                    written_.insert(static_cast<const VariableExpr*>(root)->var);
            }
            noteWrites(u->operand);
            return;
        }
        case ExprKind::Binary:
            noteWrites(static_cast<const BinaryExpr*>(e)->left);
            noteWrites(static_cast<const BinaryExpr*>(e)->right);
            return;
        case ExprKind::Assign: {
            auto* a = static_cast<const AssignExpr*>(e);
            const Expr* root = lowerRoot(a->target);
            if (root->kind == ExprKind::Variable)
                written_.insert(static_cast<const VariableExpr*>(root)->var);
            noteWrites(a->target);
            noteWrites(a->value);
            return;
        }
        case ExprKind::Conditional:
            noteWrites(static_cast<const ConditionalExpr*>(e)->condition);
            noteWrites(static_cast<const ConditionalExpr*>(e)->ifTrue);
            noteWrites(static_cast<const ConditionalExpr*>(e)->ifFalse);
            return;
        case ExprKind::Comma:
            noteWrites(static_cast<const CommaExpr*>(e)->left);
            noteWrites(static_cast<const CommaExpr*>(e)->right);
            return;
        case ExprKind::Call: {
            auto* c = static_cast<const CallExpr*>(e);
            for (size_t i = 0; i < c->args.size(); ++i) {
                // An out or inout argument is written when the call returns, although no
                // assignment to it is visible in the caller.
                if (c->function->params[i]->dir != ParamDir::In) {
                    const Expr* root = lowerRoot(c->args[i]);
                    if (root->kind == ExprKind::Variable)
                        written_.insert(static_cast<const VariableExpr*>(root)->var);
                }
                noteWrites(c->args[i]);
            }
            return;
        }
        case ExprKind::Intrinsic:
            for (const Expr* a : static_cast<const IntrinsicExpr*>(e)->args)
                noteWrites(a);
            return;
        case ExprKind::Construct:
            for (const Expr* a : static_cast<const ConstructExpr*>(e)->args)
                noteWrites(a);
            return;
        case ExprKind::InitList:
            for (const Expr* a : static_cast<const InitListExpr*>(e)->elements)
                noteWrites(a);
            return;
        case ExprKind::Cast:
            noteWrites(static_cast<const CastExpr*>(e)->operand);
            return;
        case ExprKind::Index:
            noteWrites(static_cast<const IndexExpr*>(e)->base);
            noteWrites(static_cast<const IndexExpr*>(e)->index);
            return;
        case ExprKind::Member:
            noteWrites(static_cast<const MemberExpr*>(e)->base);
            return;
        case ExprKind::Swizzle:
            noteWrites(static_cast<const SwizzleExpr*>(e)->base);
            return;
        default:
            return;
    }
}

void Lowerer::noteWrites(const Stmt* s) {
    if (!s)
        return;
    switch (s->kind) {
        case StmtKind::Block:
            for (const Stmt* b : static_cast<const BlockStmt*>(s)->body)
                noteWrites(b);
            return;
        case StmtKind::Declaration:
            // A declaration with an initializer does not count as a write, but the initializer may
            // contain some. A missing one is null, which the expression version accepts.
            for (const VarDecl* v : static_cast<const DeclStmt*>(s)->vars)
                noteWrites(v->init);
            return;
        case StmtKind::Expression:
            noteWrites(static_cast<const ExprStmt*>(s)->expr);
            return;
        case StmtKind::If:
            noteWrites(static_cast<const IfStmt*>(s)->condition);
            noteWrites(static_cast<const IfStmt*>(s)->then);
            noteWrites(static_cast<const IfStmt*>(s)->otherwise);
            return;
        case StmtKind::For: {
            auto* f = static_cast<const ForStmt*>(s);
            noteWrites(f->init);
            noteWrites(f->condition);
            noteWrites(f->step);
            noteWrites(f->body);
            return;
        }
        case StmtKind::While:
            noteWrites(static_cast<const WhileStmt*>(s)->condition);
            noteWrites(static_cast<const WhileStmt*>(s)->body);
            return;
        case StmtKind::Do:
            noteWrites(static_cast<const DoStmt*>(s)->condition);
            noteWrites(static_cast<const DoStmt*>(s)->body);
            return;
        case StmtKind::Return:
            noteWrites(static_cast<const ReturnStmt*>(s)->value);
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------------------
// The program

// The places of every uniform the entry reaches. Ints and bools kept in
// float registers are converted once, at the start.
void Lowerer::bindUniforms() {
    for (const UniformRegisters& u : map_.uniforms) {
        const VarDecl* v = u.var;
        const Type el = v->type.element();
        LowerValue val;
        val.type = v->type;
        switch (u.set) {
            case RegisterSet::Sampler:
                val.locs = {LowerLoc{kLowerSamplerFile, 0, -1, u.index}};
                break;
            case RegisterSet::Int:
                // An int uniform uses the components of one register per element, so the elements
                // of an array follow at a stride of 1.
                for (uint8_t c = 0; c < el.cols; ++c)
                    val.locs.push_back(LowerLoc{uint8_t(LowerFile::IntConst), c, -1, u.index});
                val.stride = 1;
                break;
            // Each bool has a register of its own, read at component 0. A bool3 array therefore
            // steps by 3 registers per element.
            case RegisterSet::Bool:
                for (uint32_t c = 0; c < uint32_t(el.components()); ++c)
                    val.locs.push_back(LowerLoc{uint8_t(LowerFile::BoolConst), 0, -1, u.index + c});
                val.stride = uint32_t(el.components());
                break;
            default: {
                if (el.shape == Shape::Matrix) {
                    // The value's places are listed by rows in both cases; the packing only
                    // decides where each one points. Row 1, column 2 is component 2 of register +1
                    // when row-major, and component 1 of register +2 when column-major. No code is
                    // needed to transpose.
                    const bool rowMajor = v->packing == Packing::RowMajor;
                    for (uint32_t r = 0; r < el.rows; ++r)
                        for (uint32_t c = 0; c < el.cols; ++c)
                            val.locs.push_back(LowerLoc{uint8_t(LowerFile::Const),
                                                        uint8_t(rowMajor ? c : r), -1,
                                                        u.index + (rowMajor ? r : c)});
                } else {
                    for (uint8_t c = 0; c < el.cols; ++c)
                        val.locs.push_back(LowerLoc{uint8_t(LowerFile::Const), c, -1, u.index});
                }
                val.stride = registersPerElement(el, RegisterSet::Float, v->packing);
                if (el.base != Base::Float) {
                    // These registers are allocated as a variable and not released, as top_ is not
                    // set back afterwards, so the converted values last for the whole program.
                    LowerValue conv = allocStorage(v->type, true);
                    storeLocs(flat(conv), convertLocs(flat(val), Base::Float, el.base), true,
                              false);
                    val = conv;
                }
                break;
            }
        }
        if (!v->type.isArray())
            val.stride = 0;
        vars_[v] = std::move(val);
    }
}

void Lowerer::entryInputs() {
    const FunctionDecl* entry = prog_.entry;
    uint32_t reg = 0;
    std::vector<LowerLocs> values(entry->params.size());
    // Room for each parameter's scalars is made first, because the signature lists them element by
    // element and each one fills its own part.
    for (size_t i = 0; i < entry->params.size(); ++i)
        if (entry->params[i]->storage != Storage::Uniform && entry->params[i]->dir == ParamDir::In)
            values[i].resize(lowerScalars(entry->params[i]->type));
    for (const SignatureElement& e : prog_.inputs) {
        // The register number advances for each input that carries data, also for those skipped
        // just below, so that the numbering follows the whole signature and not the parameters
        // used here.
        const uint32_t here = e.carriesNothing ? 0 : reg++;
        if (e.param < 0 || size_t(e.param) >= entry->params.size())
            continue;
        const VarDecl* p = entry->params[size_t(e.param)];
        Type t = p->type;
        uint32_t off = 0;
        // The path leads through nested structures to the member this element belongs to, adding
        // up scalar offsets on the way, so off is the position within the flattened parameter.
        for (uint32_t k = 0; k < e.pathLength && t.isStruct(); ++k) {
            off += lowerMemberOffset(t.structDecl, e.path[k]);
            t = t.structDecl->members[e.path[k]].type;
        }
        LowerLocs locs;
        if (e.carriesNothing) {
            locs.assign(e.components, zeroLoc());
        } else {
            for (uint8_t c = 0; c < e.components; ++c)
                locs.push_back(LowerLoc{uint8_t(LowerFile::Input), c, -1, here});
            // Input registers hold floats, so an int or bool input is converted here and leaves
            // the rest of the program with the usual representation.
            locs = convertLocs(locs, Base::Float, e.base);
        }
        std::copy(locs.begin(), locs.end(), values[size_t(e.param)].begin() + off);
    }
    for (size_t i = 0; i < entry->params.size(); ++i) {
        const VarDecl* p = entry->params[i];
        if (p->storage == Storage::Uniform || p->dir != ParamDir::In)
            continue;
        LowerValue v;
        v.type = p->type;
        v.locs = values[i];
        // Input registers cannot serve as a variable. A parameter that the entry assigns is copied
        // into temporaries, and one that is just read keeps pointing at the input.
        if (written_.count(p)) {
            LowerValue s = allocStorage(p->type, true);
            storeValue(s, v, true, false);
            v = s;
        }
        vars_[p] = std::move(v);
    }
}

// Registers of an output parameter (or of the return value when `param` is
// -1): float values straight in their output registers, the others in
// temporaries converted at the end (listed in `late`).
LowerValue Lowerer::entryOutputs(int param, const Type& type,
                                 std::vector<std::pair<LowerLoc, LowerLoc>>* late) {
    // All scalars get temporaries first, and those with a float output are then pointed at the
    // output register. Members whose signature element carries nothing keep their temporary, so
    // they can be written and read like any other.
    LowerValue v = allocStorage(type, true);
    uint32_t reg = 0;
    for (const SignatureElement& e : prog_.outputs) {
        const bool mine = e.param == param;
        if (!mine) {
            // The elements of other parameters have to be counted too, so that this parameter's
            // registers agree with the order of the whole signature.
            reg += e.carriesNothing ? 0 : 1;
            continue;
        }
        if (e.carriesNothing)
            continue;
        Type t = type;
        uint32_t off = 0;
        for (uint32_t k = 0; k < e.pathLength && t.isStruct(); ++k) {
            off += lowerMemberOffset(t.structDecl, e.path[k]);
            t = t.structDecl->members[e.path[k]].type;
        }
        for (uint8_t c = 0; c < e.components; ++c) {
            const LowerLoc out{uint8_t(LowerFile::Output), c, -1, reg};
            if (e.base == Base::Float)
                v.locs[off + c] = out;
            else
                late->push_back({v.locs[off + c], out});
        }
        ++reg;
    }
    return v;
}

// The order matters. Writes are collected before any code, statics come before uniforms and inputs
// so that they occupy the lowest registers, and outputs are bound before the body. On failure it
// returns false and leaves both results as they were.
bool Lowerer::run(std::vector<std::array<float, 4>>* literals, std::vector<uint32_t>* code) {
    const FunctionDecl* entry = prog_.entry;
    if (!entry || !entry->body) {
        fail("internal error: no entry");
        return false;
    }
    pos_ = entry->pos;
    // Holds the place of the register count, which is filled in when max_ is final. Positions in
    // code_ therefore start at 1.
    code_.push_back(0);  // temporaries, known at the end

    for (const FunctionDecl* f : prog_.functions)
        if (f->reachable && f->body)
            noteWrites(f->body);
    for (const VarDecl* v : prog_.statics)
        noteWrites(v->init);

    // Statics, from their initial values in order; constant ones of literal
    // values need no registers.
    for (const VarDecl* v : prog_.statics) {
        pos_ = v->pos;
        const uint32_t before = top_;
        LowerValue storage = allocStorage(v->type, true);
        const uint32_t mark = top_;
        // Set before the initializer is lowered, as that may already call functions that change
        // earlier statics. Temporaries of the initializer lie above this line.
        staticEnd_ = top_;
        if (v->init) {
            const LowerLocs init = initLocs(v->type, v->init);
            bool literal = v->isConst && !v->type.isArray() && !v->type.isStruct();
            for (const LowerLoc& l : init)
                literal = literal && isLiteral(l);
            if (literal) {
                // The registers just taken are given back, and the name stands for the literals
                // themselves. Uses of such a constant can then be folded, for example as an index
                // known in advance. Arrays and structures are left out.
                top_ = before;
                storage.locs = init;
            } else {
                storeLocs(flat(storage), init, true, false);
                top_ = mark;
            }
        } else {
            zeroFill(storage);
            top_ = mark;
        }
        vars_[v] = std::move(storage);
    }
    staticEnd_ = top_;
    bindUniforms();
    entryInputs();

    // Outputs.
    std::vector<std::pair<LowerLoc, LowerLoc>> late;
    Frame fr;
    fr.f = entry;
    fr.entry = true;
    fr.block = needsBlock(entry);
    for (size_t i = 0; i < entry->params.size(); ++i) {
        const VarDecl* p = entry->params[i];
        if (p->storage == Storage::Uniform || p->dir != ParamDir::Out)
            continue;
        LowerValue v = entryOutputs(int(i), p->type, &late);
        // Zeroing covers both the output registers and the temporaries that are converted at the
        // end, so an output the shader does not set on some path still has a value.
        zeroFill(v);
        vars_[p] = std::move(v);
    }
    if (!entry->returnType.isVoid()) {
        // The return value is known to the signature as parameter -1. It needs zeros only with a
        // BLOCK, where some path may leave without storing; otherwise the final return writes it.
        fr.ret = entryOutputs(-1, entry->returnType, &late);
        if (fr.block)
            zeroFill(fr.ret);
    }
    frames_.push_back(std::move(fr));
    if (frames_.back().block) {
        emit(LowerOp::Block, 0, false, 0, nullptr, {});
        flow_.push_back(false);
        frames_.back().flowBase = 0;
        ++depth_;
    }
    body(entry);
    // The conversions below must come after the end of the BLOCK, or an early return would jump
    // past them and leave int and bool outputs unset.
    if (frames_.back().block)
        emit(LowerOp::Endblock, 0, false, 0, nullptr, {});
    for (const auto& [from, to] : late) {
        // bools and ints become 0/1 and the int's value
        const LowerLocs f{from};
        const LowerValue c = cw(LowerOp::Itof, Type::scalar(Base::Float), {&f});
        storeLocs({to}, c.locs, true, true);
    }
    if (failed_)
        return false;
    // The count written is the highest point the stack reached and not its height now, which is
    // lower after the scopes were released.
    code_[0] = max_;
    literals->clear();
    for (const auto& w : lits_) {
        std::array<float, 4> l;
        // The words are copied bit by bit into floats. An int literal such as 1 is handed over
        // with its int pattern, so this table must not be treated as numbers or rounded.
        for (int k = 0; k < 4; ++k)
            l[size_t(k)] = lowerBitsFloat(w[size_t(k)]);
        literals->push_back(l);
    }
    *code = std::move(code_);
    return true;
}

}  // namespace

// Generates the code for one entry with a generator of its own, so no state carries over between
// programs. Both results are replaced on success; on failure the function returns false after
// reporting one message.
bool lowerProgram(const Program& program, const RegisterMap& map, Messages* messages,
                  std::vector<std::array<float, 4>>* literals, std::vector<uint32_t>* code) {
    Lowerer l(program, map, messages);
    return l.run(literals, code);
}

}  // namespace plat::gfx::shader
