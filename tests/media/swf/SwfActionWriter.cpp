/*
 * Builds SWF action bytecode by appending records to one byte buffer, each call returning the
 * writer so that calls can be chained. Most calls assemble a payload and hand it to Record, which
 * puts the action code and the payload length in front. Branches are written with a zero offset
 * and remembered by label; Body fills the offsets in on a copy, so a label may be set before or
 * after the jumps to it and the writer can still be extended afterwards. Take adds the closing End
 * to that copy, while function and With bodies are embedded without it.
 */
#include "SwfActionWriter.h"

#include <cstring>
#include <stdexcept>

namespace {

// Low byte first, as SWF stores its integers: 0x1234 becomes 34 12.
void U16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Str(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

}  // namespace

// For actions without a payload, whose codes lie below 0x80 and carry no length field; the others
// go through Record.
ActionWriter& ActionWriter::Op(std::uint8_t code) {
    m_bytes.push_back(code);
    return *this;
}

// The length counts the payload alone, not the three bytes before it, and must fit in 16 bits.
ActionWriter& ActionWriter::Record(std::uint8_t code, const Bytes& payload) {
    m_bytes.push_back(code);
    U16(m_bytes, static_cast<std::uint16_t>(payload.size()));
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

ActionWriter& ActionWriter::Push(const std::string& s) {
    // The first payload byte of each push tells the type of the value that follows; 0 is a string.
    Bytes p{0};
    Str(p, s);
    return Record(0x96, p);
}

ActionWriter& ActionWriter::Push(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Bytes p{6};
    // The high 32 bits go first, yet each half is written low byte first. 1.0, with the bits
    // 3FF0000000000000, becomes 00 00 F0 3F 00 00 00 00.
    for (int word : {1, 0})
        for (int i = 0; i < 4; ++i)
            p.push_back(static_cast<std::uint8_t>(bits >> (32 * word + 8 * i)));
    return Record(0x96, p);
}

ActionWriter& ActionWriter::PushInt(std::int32_t v) {
    Bytes p{7};
    for (int i = 0; i < 4; ++i)
        p.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return Record(0x96, p);
}

ActionWriter& ActionWriter::PushBool(bool v) {
    return Record(0x96, {5, static_cast<std::uint8_t>(v)});
}

ActionWriter& ActionWriter::PushNull() {
    return Record(0x96, {2});
}

ActionWriter& ActionWriter::PushUndefined() {
    return Record(0x96, {3});
}

ActionWriter& ActionWriter::PushRegister(std::uint8_t r) {
    return Record(0x96, {4, r});
}

ActionWriter& ActionWriter::PushConstant(std::uint16_t index) {
    // An index that fits in one byte takes the short form: 255 is 8, FF, while 256 is 9, 00, 01.
    if (index < 256) return Record(0x96, {8, static_cast<std::uint8_t>(index)});
    Bytes p{9};
    U16(p, index);
    return Record(0x96, p);
}

// PushConstant refers to these strings by their position here, counted from 0.
ActionWriter& ActionWriter::ConstantPool(const std::vector<std::string>& strings) {
    Bytes p;
    U16(p, static_cast<std::uint16_t>(strings.size()));
    for (const auto& s : strings) Str(p, s);
    return Record(0x88, p);
}

ActionWriter& ActionWriter::GotoFrame(std::uint16_t frame) {
    Bytes p;
    U16(p, frame);
    return Record(0x81, p);
}

ActionWriter& ActionWriter::GotoLabel(const std::string& label) {
    Bytes p;
    Str(p, label);
    return Record(0x8C, p);
}

ActionWriter& ActionWriter::SetTarget(const std::string& target) {
    Bytes p;
    Str(p, target);
    return Record(0x8B, p);
}

ActionWriter& ActionWriter::StoreRegister(std::uint8_t r) {
    return Record(0x87, {r});
}

ActionWriter& ActionWriter::Set(const std::string& name, double value) {
    // The name must be pushed before the value, because the action takes the value from the top of
    // the stack and the name from beneath it.
    return Push(name).Push(value).Op(0x1D);
}

ActionWriter& ActionWriter::Get(const std::string& name) {
    return Push(name).Op(0x1C);
}

ActionWriter& ActionWriter::Trace() {
    return Op(0x26);
}

ActionWriter& ActionWriter::Label(const std::string& name) {
    // The offset of the next record to be written. Setting the same name again moves the label for
    // all branches to it, earlier ones included.
    m_labels[name] = m_bytes.size();
    return *this;
}

ActionWriter& ActionWriter::Jump(const std::string& label) {
    Record(0x99, {0, 0});
    // The two placeholder bytes are the last ones written, so the field starts two bytes before
    // the end of the buffer.
    m_branches.emplace_back(m_bytes.size() - 2, label);
    return *this;
}

ActionWriter& ActionWriter::If(const std::string& label) {
    Record(0x9D, {0, 0});
    m_branches.emplace_back(m_bytes.size() - 2, label);
    return *this;
}

ActionWriter& ActionWriter::DefineFunction(const std::string& name,
                                           const std::vector<std::string>& params,
                                           const ActionWriter& body) {
    // Resolves the body's branches against the body's own labels; offsets are relative, so they
    // stay right wherever the code is embedded.
    Bytes code = body.Body();
    Bytes p;
    Str(p, name);
    U16(p, static_cast<std::uint16_t>(params.size()));
    for (const auto& param : params) Str(p, param);
    // The code size is the last field of the record, but the code itself follows the record and is
    // not counted in the record's length.
    U16(p, static_cast<std::uint16_t>(code.size()));
    Record(0x9B, p);
    m_bytes.insert(m_bytes.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::DefineFunction2(
    const std::string& name, std::uint8_t registers, std::uint16_t flags,
    const std::vector<std::pair<std::uint8_t, std::string>>& params, const ActionWriter& body) {
    Bytes code = body.Body();
    Bytes p;
    Str(p, name);
    U16(p, static_cast<std::uint16_t>(params.size()));
    p.push_back(registers);
    U16(p, flags);
    for (const auto& [reg, param] : params) {
        p.push_back(reg);
        Str(p, param);
    }
    U16(p, static_cast<std::uint16_t>(code.size()));
    Record(0x8E, p);
    m_bytes.insert(m_bytes.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::With(const ActionWriter& body) {
    Bytes code = body.Body();
    Bytes p;
    U16(p, static_cast<std::uint16_t>(code.size()));
    Record(0x94, p);
    m_bytes.insert(m_bytes.end(), code.begin(), code.end());
    return *this;
}

// An offset counts from the byte after its two-byte field, which is where the next record starts.
// For a jump at the very beginning the field is at 3, so a label at 0 gives 0 - 5 = -5, stored as
// FB FF. The distance must fit in a signed 16-bit number, and a branch to a label that was not set
// throws.
Bytes ActionWriter::Body() const {
    Bytes out = m_bytes;
    for (const auto& [at, label] : m_branches) {
        auto it = m_labels.find(label);
        if (it == m_labels.end()) throw std::runtime_error("no label " + label);
        auto offset = static_cast<std::int16_t>(static_cast<std::int64_t>(it->second) -
                                                static_cast<std::int64_t>(at + 2));
        out[at] = static_cast<std::uint8_t>(offset);
        out[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(offset) >> 8);
    }
    return out;
}

Bytes ActionWriter::Take() const {
    Bytes out = Body();
    out.push_back(0);
    return out;
}
