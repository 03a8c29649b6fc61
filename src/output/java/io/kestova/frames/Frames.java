package io.kestova.frames;

import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * The frames the workbench and a helper of ours exchange: a name and a count on one
 * line, then each field as its length in bytes on a line of its own, its
 * bytes and a line break. A field may hold any byte, so a snippet, its output
 * and its value cross whole, newlines and NUL included; text is UTF-8.
 *
 *   eval 2\n1\n7\n5\n1 + 1\n\n
 */
public final class Frames {
    /** Beyond these a frame is refused as damaged rather than read into memory. */
    public static final int MAX_FIELDS = 1 << 16;
    public static final int MAX_FIELD_BYTES = 64 << 20;

    private Frames() {}

    public record Frame(String name, List<byte[]> fields) {
        public String text(int i) {
            return new String(fields.get(i), StandardCharsets.UTF_8);
        }
    }

    public static final class DamagedFrame extends IOException {
        private static final long serialVersionUID = 1L;

        DamagedFrame(String message) {
            super(message);
        }
    }

    /**
     * Writes frames whole, one writer at a time, flushing each. Output is
     * gathered into one frame until another frame follows, 32 KiB wait or
     * 10 ms pass: a program that prints line by line then costs the
     * workbench a frame a few thousand lines, not one a line.
     */
    public static final class Writer {
        private static final int GATHERED = 32 << 10;
        private final OutputStream out;
        private final ByteArrayOutputStream gathered = new ByteArrayOutputStream(); // guarded by this
        private String gatheredName;                                                // guarded by this
        private String gatheredId;                                                  // guarded by this

        public Writer(OutputStream out) {
            this.out = out;
            Thread flusher = new Thread(() -> {
                for (;;) {
                    try {
                        Thread.sleep(10);
                    } catch (InterruptedException e) {
                        return;
                    }
                    synchronized (this) {
                        sendGathered();
                    }
                }
            }, "output");
            flusher.setDaemon(true);
            flusher.start();
        }

        /** Output of the stream `name` (out or err), sent in order with every other frame. */
        public synchronized void output(String name, byte[] bytes, int offset, int length) {
            output(name, null, bytes, offset, length);
        }

        /** The same for the request `id`, whose frames carry it as their first field. */
        public synchronized void output(String name, String id, byte[] bytes, int offset, int length) {
            if (!name.equals(gatheredName) || !Objects.equals(id, gatheredId))
                sendGathered();
            gatheredName = name;
            gatheredId = id;
            gathered.write(bytes, offset, length);
            if (gathered.size() >= GATHERED)
                sendGathered();
        }

        private void sendGathered() {
            if (gathered.size() == 0)
                return;
            byte[] bytes = gathered.toByteArray();
            gathered.reset();
            write(gatheredName, gatheredId == null ? new Object[] {bytes} : new Object[] {gatheredId, bytes});
        }

        public synchronized void send(String name, Object... fields) {
            sendGathered();
            write(name, fields);
        }

        private void write(String name, Object[] fields) {
            try {
                ByteArrayOutputStream frame = new ByteArrayOutputStream();
                frame.writeBytes((name + " " + fields.length + "\n").getBytes(StandardCharsets.US_ASCII));
                for (Object field : fields) {
                    byte[] bytes = field instanceof byte[] b ? b : String.valueOf(field).getBytes(StandardCharsets.UTF_8);
                    frame.writeBytes((bytes.length + "\n").getBytes(StandardCharsets.US_ASCII));
                    frame.writeBytes(bytes);
                    frame.write('\n');
                }
                frame.writeTo(out);
                out.flush();
            } catch (IOException e) {
                // The workbench has gone: nothing is left to tell.
                Runtime.getRuntime().halt(0);
            }
        }
    }

    /** Where a stream's bytes go, as a stream writes them. */
    public interface Sink {
        void write(byte[] bytes, int offset, int length);
    }

    /** A stream (a program's System.out, a compiler's output) writing into `sink`, to be sent as frames. */
    public static OutputStream stream(Sink sink) {
        return new OutputStream() {
            @Override
            public void write(int b) {
                sink.write(new byte[] {(byte) b}, 0, 1);
            }

            @Override
            public void write(byte[] b, int off, int len) {
                sink.write(b, off, len);
            }
        };
    }

    /** The next frame, or null at the end of the stream between frames. */
    public static Frame read(InputStream in) throws IOException {
        String head = line(in, true);
        if (head == null)
            return null;
        int blank = head.indexOf(' ');
        if (blank <= 0)
            throw new DamagedFrame("a frame head without a count: " + shorten(head));
        String name = head.substring(0, blank);
        int count = number(head.substring(blank + 1), MAX_FIELDS, "field count");
        List<byte[]> fields = new ArrayList<>(count);
        for (int i = 0; i < count; i++) {
            int size = number(line(in, false), MAX_FIELD_BYTES, "field length");
            byte[] bytes = in.readNBytes(size);
            if (bytes.length != size || in.read() != '\n')
                throw new DamagedFrame("a field cut short in " + name);
            fields.add(bytes);
        }
        return new Frame(name, fields);
    }

    private static String line(InputStream in, boolean endAllowed) throws IOException {
        StringBuilder text = new StringBuilder();
        for (;;) {
            int c = in.read();
            if (c < 0) {
                if (endAllowed && text.length() == 0)
                    return null;
                throw new EOFException("the stream ended inside a frame");
            }
            if (c == '\n')
                return text.toString();
            if (text.length() > 64)
                throw new DamagedFrame("a frame line too long: " + shorten(text.toString()));
            text.append((char) c);
        }
    }

    private static int number(String text, int max, String what) throws DamagedFrame {
        if (text.isEmpty() || text.length() > 10 || !text.chars().allMatch(Character::isDigit))
            throw new DamagedFrame("a " + what + " that is no number: " + shorten(text));
        long value = Long.parseLong(text);
        if (value > max)
            throw new DamagedFrame("a " + what + " too big: " + value);
        return (int) value;
    }

    private static String shorten(String text) {
        return text.length() > 40 ? text.substring(0, 40) + "..." : text;
    }
}
