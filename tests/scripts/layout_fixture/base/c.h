#pragma once
// Fixture: the unit that closes the loop.
