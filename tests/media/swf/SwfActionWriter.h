#pragma once
// Writes action bytecode for test movies record by record, with named branch targets.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SwfTestWriter.h"

class ActionWriter {
  public:
    ActionWriter& Op(std::uint8_t code);
    ActionWriter& Record(std::uint8_t code, const Bytes& payload);
    ActionWriter& Push(const std::string& s);
    ActionWriter& Push(const char* s) { return Push(std::string(s)); }
    ActionWriter& Push(double d);  // as a double
    ActionWriter& PushInt(std::int32_t v);
    ActionWriter& PushBool(bool v);
    ActionWriter& PushNull();
    ActionWriter& PushUndefined();
    ActionWriter& PushRegister(std::uint8_t r);
    ActionWriter& PushConstant(std::uint16_t index);
    ActionWriter& ConstantPool(const std::vector<std::string>& strings);
    ActionWriter& GotoFrame(std::uint16_t frame);
    ActionWriter& GotoLabel(const std::string& label);
    ActionWriter& SetTarget(const std::string& target);
    ActionWriter& StoreRegister(std::uint8_t r);
    // name = value, both pushed as given.
    ActionWriter& Set(const std::string& name, double value);
    ActionWriter& Get(const std::string& name);
    ActionWriter& Trace();  // trace(top of stack)
    ActionWriter& Label(const std::string& name);
    ActionWriter& Jump(const std::string& label);
    ActionWriter& If(const std::string& label);
    ActionWriter& DefineFunction(const std::string& name, const std::vector<std::string>& params,
                                 const ActionWriter& body);
    // params: (register, name); flags as the format defines them.
    ActionWriter& DefineFunction2(const std::string& name, std::uint8_t registers,
                                  std::uint16_t flags,
                                  const std::vector<std::pair<std::uint8_t, std::string>>& params,
                                  const ActionWriter& body);
    ActionWriter& With(const ActionWriter& body);
    // The records (branches resolved), without the closing End.
    Bytes Body() const;
    // The records and the closing End action.
    Bytes Take() const;

  private:
    Bytes m_bytes;
    std::map<std::string, std::size_t> m_labels;
    std::vector<std::pair<std::size_t, std::string>> m_branches;  // offset of the S16 field
};
