import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import jdk.jshell.JShell;

/**
 * The floor of the Interactions benchmark: the jdk.jshell API driven bare,
 * in one process, as the pane's helper drives it, and timed the same way.
 * Prints create_ms, first_ms (the first evaluation), later_ms and call_ms
 * (medians of 1 + 1 and of a small method call) and complete_ms (the median
 * of completionSuggestions after "Math.").
 */
public final class InteractionsFloor {
    private static final int ROUNDS = 20;

    private static double ms(long nanos) {
        return nanos / 1e6;
    }

    private static double median(List<Double> values) {
        Collections.sort(values);
        return values.get(values.size() / 2);
    }

    private static void expect(boolean ok, String what) {
        if (!ok)
            throw new IllegalStateException("wrong result: " + what);
    }

    public static void main(String[] args) {
        long t0 = System.nanoTime();
        JShell shell = JShell.create();
        long t1 = System.nanoTime();
        expect("2".equals(shell.eval("1 + 1").get(0).value()), "1 + 1");
        long t2 = System.nanoTime();
        shell.eval("int twice(int a) { return 2 * a; }");
        List<Double> later = new ArrayList<>(), call = new ArrayList<>(), complete = new ArrayList<>();
        for (int i = 0; i < ROUNDS; i++) {
            long a = System.nanoTime();
            expect("2".equals(shell.eval("1 + 1").get(0).value()), "1 + 1");
            long b = System.nanoTime();
            expect("6".equals(shell.eval("twice(3)").get(0).value()), "twice(3)");
            long c = System.nanoTime();
            expect(!shell.sourceCodeAnalysis().completionSuggestions("Math.", 5, new int[1]).isEmpty(), "Math.");
            long d = System.nanoTime();
            later.add(ms(b - a));
            call.add(ms(c - b));
            complete.add(ms(d - c));
        }
        System.out.printf("interactions_floor create_ms=%.1f first_ms=%.1f later_ms=%.2f call_ms=%.2f complete_ms=%.2f%n",
                ms(t1 - t0), ms(t2 - t1), median(later), median(call), median(complete));
        shell.close();
    }
}
