#pragma once
// Fixture: a unit in a loop of three.
