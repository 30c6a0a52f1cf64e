/*
 * Runs one private X server for the whole test program and hands out its display name and window
 * manager. The display stays empty until SetUp has run, so it must not be read during static
 * initialisation.
 */
#include "E2eDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "PrivateXServer.h"

namespace {

class XServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        m_display = m_server.Start();
        if (m_display.empty())
            std::fprintf(stderr, "no X display: %s\n", m_server.Problem().c_str());
    }
    const std::string& WindowManager() const { return m_server.WindowManager(); }
    const std::string& Display() const { return m_display; }

  private:
    PrivateXServer m_server;
    std::string m_display;
};

// Registered during static initialisation, before the tests run; GoogleTest takes ownership and
// deletes the object.
XServerEnvironment* const kXServer =
    static_cast<XServerEnvironment*>(::testing::AddGlobalTestEnvironment(new XServerEnvironment));

}  // namespace

const std::string& E2eDisplay() {
    return kXServer->Display();
}

const std::string& E2eWindowManager() {
    return kXServer->WindowManager();
}
