// A connected agent over a fresh key-provisioning stand-in; HdmiManager (which holds key state)
// is dropped after each case.
#pragma once

#include <keystash/control.h>

#include "HdmiManager.h"
#include "agent_fixture.h"

namespace tvhal_agent_test {

class KeystashTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        keystash::reset();
    }
    void TearDown() override {
        HdmiManager::exitInstance();
        keystash::reset();
        AgentTest::TearDown();
    }
};

}  // namespace tvhal_agent_test
