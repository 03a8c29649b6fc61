package shop;

import static org.junit.jupiter.api.Assertions.*;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import org.junit.jupiter.api.*;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

// One test of each kind the launcher reports; the report reader's test runs
// it with the real launcher. The line numbers of the assertions are checked.
class CartTest {
    @Test
    void addsOne() {
        assertEquals(2, 1 + 1);
    }

    @Test
    void countsItems() {
        assertEquals(5, 4); // line 20
    }

    @Test
    void throwsOnEmpty() {
        throw new IllegalStateException("empty cart");
    }

    @Test
    void onlyOnFriday() {
        assumeTrue(false, "not Friday");
    }

    @Test
    @Disabled("not yet")
    void later() {
    }

    @ParameterizedTest
    @ValueSource(ints = {1, 2})
    void positive(int n) {
        assertTrue(n > 1, "n is small");
    }

    @Test
    @DisplayName("Größe ändert sich ✓")
    void sizeChanges() {
        assertEquals("hello world", "hello wOrld");
    }

    @Test
    void listsLines() {
        assertEquals("a\nb\nc", "a\nB\nc");
    }

    @Nested
    class WhenEmpty {
        @Test
        void hasNoItems() {
            assertEquals(1, 0); // line 59
        }
    }
}
