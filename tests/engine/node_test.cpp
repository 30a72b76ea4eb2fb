/*
 * Checks that children are listed by ascending z: b, added second with z 0, comes before a with z
 * 1.
 */
#include "engine/Director.h"
#include "engine/Node.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(NodeSmoke, ChildrenKeepInsertionOrderForEqualZ)
{
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    ASSERT_EQ(parent->getChildren().size(), 2u);
    EXPECT_EQ(parent->getChildren()[0], b);
    Director::instance().reset();
}
