package io.kestova.compiler;

import io.kestova.frames.Frames;
import java.io.BufferedOutputStream;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * The resident compiler's helper: runs the JDK's compiler for the workbench
 * over its standard input and output (see Frames), in one JVM that stays up.
 *
 * Every request's first field is its id (decimal), and every reply carries
 * that id as its first field:
 *   compile ID DIRECTORY LOCALE CHARSET ARG...   see Compile
 *   check ID FILE ENCODING TEXT OPTION...        see Check
 *   cancel ID              ends that request as soon as it can
 * Replies:
 *   out ID BYTES | err ID BYTES   what the request wrote on either stream
 *   done ID CODE           the request ended with that exit status
 *   cancelled ID           it ended at a cancel; what it wrote since is dropped
 *   refused ID REASON      it cannot be run here exactly as asked: the workbench runs it otherwise
 * Events: ready DIRECTORY (once, at the start, once the compiler is warm),
 * problem MESSAGE.
 */
public final class Main {
    private Main() {}

    /** What a request of one name does; it sends its own last reply. */
    interface Handler {
        void run(Request request) throws Exception;
    }

    /** A handler and the queue its requests run on. */
    private record Kind(Handler handler, ExecutorService queue) {}

    // Requests of one name run one after the other, on a thread of their
    // own, off the thread that reads standard input so that a cancel is
    // read while they run; requests of different names (a compile and a
    // check) run side by side. Nothing a compile sets is global (its
    // locale, charset and streams are its own), so they cannot disturb
    // each other.
    private static final Map<String, Kind> KINDS = Map.of(
            "compile", new Kind(Compile::run, queue("compile")),
            "check", new Kind(Check::handle, queue("check")));

    private static final Map<String, Request> RUNNING = new ConcurrentHashMap<>();

    private static ExecutorService queue(String name) {
        return Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, name);
            thread.setDaemon(true);
            return thread;
        });
    }

    public static void main(String[] args) {
        // Standard output carries the frames alone. What a compile's own
        // code (an annotation processor) prints on System.out or System.err
        // is that compile's output, as it is the javac program's; anything
        // else goes to standard error.
        Frames.Writer out = new Frames.Writer(new BufferedOutputStream(new FileOutputStream(FileDescriptor.out), 1 << 16));
        PrintStream aside = System.err;
        System.setOut(Request.routed("out", aside));
        System.setErr(Request.routed("err", aside));
        Compile.setUp();
        Compile.warmUp();
        out.send("ready", System.getProperty("user.dir"));
        try {
            for (Frames.Frame frame; (frame = Frames.read(System.in)) != null; )
                dispatch(out, frame);
        } catch (IOException e) {
            out.send("problem", "a request could not be read: " + e.getMessage());
        }
        // The workbench has gone, or spoke nonsense: nothing running is wanted.
        System.exit(0);
    }

    private static void dispatch(Frames.Writer out, Frames.Frame frame) {
        if (frame.fields().isEmpty()) {
            out.send("problem", "a request without an id: " + frame.name());
            return;
        }
        String id = frame.text(0);
        if (frame.name().equals("cancel")) {
            Request running = RUNNING.get(id);
            if (running != null)
                running.cancel();
            return;
        }
        Kind kind = KINDS.get(frame.name());
        if (kind == null) {
            out.send("refused", id, "an unknown request: " + frame.name());
            return;
        }
        Request request = new Request(id, frame.fields().subList(1, frame.fields().size()), out);
        RUNNING.put(id, request);
        kind.queue().execute(() -> {
            try {
                request.start();
                kind.handler().run(request);
            } catch (Request.Cancelled e) {
                out.send("cancelled", id);
            } catch (Exception | Error e) {
                if (request.cancelled())
                    out.send("cancelled", id);
                else
                    out.send("refused", id, "the helper failed: " + e);
            } finally {
                RUNNING.remove(id);
                request.finish();
            }
        });
    }

    /** One request while it waits or runs: its fields, its replies, its cancel. */
    static final class Request {
        /** Thrown where a cancelled request notices it. */
        static final class Cancelled extends RuntimeException {
            private static final long serialVersionUID = 1L;

            Cancelled() {
                super("cancelled", null, false, false);
            }
        }

        // The request a thread works for: set for its queue's thread while
        // it runs, and taken over by the threads that one starts.
        private static final InheritableThreadLocal<Request> CURRENT = new InheritableThreadLocal<>();

        /** A System.out or System.err writing into the stream `name` of the thread's request, else into `aside`. */
        static PrintStream routed(String name, PrintStream aside) {
            return new PrintStream(Frames.stream((bytes, offset, length) -> {
                Request request = CURRENT.get();
                if (request != null)
                    request.output(name, bytes, offset, length);
                else
                    aside.write(bytes, offset, length);
            }), true);
        }

        final String id;
        final List<byte[]> fields;
        private final Frames.Writer out;
        private volatile boolean cancelled;
        private Thread thread; // guarded by this: the one running it, while it runs

        Request(String id, List<byte[]> fields, Frames.Writer out) {
            this.id = id;
            this.fields = fields;
            this.out = out;
        }

        String text(int i) {
            return new String(fields.get(i), StandardCharsets.UTF_8);
        }

        boolean cancelled() {
            return cancelled;
        }

        /** Throws Cancelled once the request was cancelled. */
        void check() {
            if (cancelled)
                throw new Cancelled();
        }

        void output(String stream, byte[] bytes, int offset, int length) {
            // Once cancelled, what a request still writes is nobody's.
            if (!cancelled)
                out.output(stream, id, bytes, offset, length);
        }

        void reply(String name, Object... fields) {
            Object[] all = new Object[fields.length + 1];
            all[0] = id;
            System.arraycopy(fields, 0, all, 1, fields.length);
            out.send(name, all);
        }

        synchronized void start() {
            thread = Thread.currentThread();
            CURRENT.set(this);
            check();
        }

        synchronized void finish() {
            thread = null;
            CURRENT.remove();
            Thread.interrupted(); // a late cancel's interrupt is not the next request's
        }

        synchronized void cancel() {
            cancelled = true;
            if (thread != null)
                thread.interrupt();
        }
    }
}
