#pragma once
// Fixture: a header of a higher layer.
