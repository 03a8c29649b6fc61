package io.kestova.interactions;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.PrintStream;
import java.lang.instrument.ClassFileTransformer;
import java.lang.instrument.Instrumentation;
import java.security.ProtectionDomain;
import java.util.Arrays;
import java.util.Objects;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * System.in of the engine's JVM, where the snippets run: the bytes the
 * helper writes to that JVM's own standard input, handed out as they come.
 * The engine's own forwarding of System.in asks the helper for one byte at
 * a time and, in JDK 17, sometimes for one more while the answer to the
 * last is still on its way; the helper cannot tell that request from a
 * snippet's, and while it waits for a byte nobody will read, the engine
 * holds the snippet's result. This stream asks the helper for nothing.
 *
 * The helper writes in chunks, each its length as an int and its bytes; a
 * length of DROP says the snippet was stopped, and what it had not read
 * goes, rather than reaching the next snippet that reads.
 *
 * A read that finds nothing waiting says so in a line on the JVM's standard
 * output, for the helper to tell the workbench. It waits in Java, where the
 * engine's stop reaches it.
 *
 * The helper starts the engine's JVM with this jar as its agent (premain):
 * a snippet compiled there costs the engine's start more than all of this.
 */
public final class EngineInput extends InputStream {
    /** The line a read that waits prints on the JVM's standard output. */
    static final String WANTED = "kestova-input-wanted";
    private static final int DROP = -1;

    // The JVM's own standard output: System.out goes through the engine.
    private final PrintStream notices = new PrintStream(new FileOutputStream(FileDescriptor.out), true);
    private byte[] buffer = new byte[8192]; // guarded by this
    private int start, end;                 // the bytes waiting; guarded by this
    private boolean ended;                  // standard input is closed; guarded by this
    private boolean announced;              // the read that waits was told; guarded by this

    private EngineInput() {
    }

    /**
     * Before the engine's own agent starts. That agent puts its own System.in
     * in place as it starts, before it takes any snippet; a snippet's class
     * is loaded after that and before any of it runs: ours goes in then.
     */
    public static void premain(String options, Instrumentation instrumentation) {
        AtomicBoolean installed = new AtomicBoolean();
        instrumentation.addTransformer(new ClassFileTransformer() {
            @Override
            public byte[] transform(Module module, ClassLoader loader, String name, Class<?> redefined,
                    ProtectionDomain domain, byte[] bytes) {
                if (name != null && name.startsWith("REPL/") && installed.compareAndSet(false, true)) {
                    instrumentation.removeTransformer(this);
                    install();
                }
                return null;
            }
        });
    }

    private static void install() {
        EngineInput in = new EngineInput();
        Thread pump = new Thread(in::pump, "kestova-input");
        pump.setDaemon(true);
        pump.start();
        System.setIn(in);
    }

    private void pump() {
        try (DataInputStream standardInput = new DataInputStream(new FileInputStream(FileDescriptor.in))) {
            for (;;) {
                int n = standardInput.readInt();
                if (n == DROP) {
                    drop();
                    continue;
                }
                byte[] chunk = new byte[n];
                standardInput.readFully(chunk);
                add(chunk, n);
            }
        } catch (EOFException e) {
            // The helper has closed our input.
        } catch (IOException e) {
            // As at the end: nothing more comes.
        }
        synchronized (this) {
            ended = true;
            notifyAll();
        }
    }

    /** What the helper writes for one chunk of input. */
    static void writeChunk(DataOutputStream to, byte[] bytes) throws IOException {
        to.writeInt(bytes.length);
        to.write(bytes);
        to.flush();
    }

    /** What the helper writes when the running snippet is stopped. */
    static void writeDrop(DataOutputStream to) throws IOException {
        to.writeInt(DROP);
        to.flush();
    }

    private synchronized void drop() {
        start = end = 0;
    }

    private synchronized void add(byte[] bytes, int n) {
        if (start > 0) {
            System.arraycopy(buffer, start, buffer, 0, end - start);
            end -= start;
            start = 0;
        }
        if (end + n > buffer.length)
            buffer = Arrays.copyOf(buffer, Math.max(2 * buffer.length, end + n));
        System.arraycopy(bytes, 0, buffer, end, n);
        end += n;
        notifyAll();
    }

    @Override
    public synchronized int read() throws IOException {
        byte[] one = new byte[1];
        return read(one, 0, 1) < 0 ? -1 : one[0] & 0xff;
    }

    @Override
    public synchronized int read(byte[] b, int off, int len) throws IOException {
        Objects.checkFromIndexSize(off, len, b.length);
        if (len == 0)
            return 0;
        while (start == end) {
            if (ended)
                return -1;
            if (!announced) {
                notices.println(WANTED);
                announced = true;
            }
            try {
                wait();
            } catch (InterruptedException e) {
                announced = false;
                Thread.currentThread().interrupt();
                throw new InterruptedIOException("interrupted");
            } catch (Error stopped) {
                // The engine's stop ends the snippet in here: the next
                // read that waits must say so again.
                announced = false;
                throw stopped;
            }
        }
        announced = false;
        int n = Math.min(len, end - start);
        System.arraycopy(buffer, start, b, off, n);
        start += n;
        return n;
    }

    @Override
    public synchronized int available() {
        return end - start;
    }
}
