package io.kestova.interactions;

import java.io.InputStream;
import java.io.InterruptedIOException;
import java.util.ArrayDeque;

/**
 * What a snippet reads from System.in: the lines the workbench sends. The
 * engine asks for bytes only while a snippet reads, so a read that finds
 * nothing waiting tells the workbench that input is wanted.
 */
final class SnippetInput extends InputStream {
    private final Frames.Writer out;
    private final ArrayDeque<byte[]> pieces = new ArrayDeque<>(); // guarded by this
    private int at;              // read offset into the first piece; guarded by this
    private boolean announced;   // "input-wanted" sent for the read that waits; guarded by this
    private boolean abandoned;   // reads fail until the next input is evaluated; guarded by this

    SnippetInput(Frames.Writer out) {
        this.out = out;
    }

    synchronized void offer(byte[] bytes) {
        if (bytes.length == 0)
            return;
        pieces.add(bytes);
        notifyAll();
    }

    /**
     * The snippet is being stopped: a read that waits, or comes, fails as
     * interrupted, which makes the engine stop the snippet; what was queued
     * is dropped.
     */
    synchronized void abandon() {
        pieces.clear();
        at = 0;
        abandoned = true;
        notifyAll();
    }

    /** Before each input is evaluated: lines sent for an earlier snippet stay theirs. */
    synchronized void rearm() {
        abandoned = false;
        announced = false;
    }

    @Override
    public synchronized int read() throws InterruptedIOException {
        byte[] one = new byte[1];
        return read(one, 0, 1) < 0 ? -1 : one[0] & 0xff;
    }

    @Override
    public synchronized int read(byte[] b, int off, int len) throws InterruptedIOException {
        if (len == 0)
            return 0;
        while (pieces.isEmpty()) {
            if (abandoned)
                throw new InterruptedIOException("stopped");
            if (!announced) {
                out.send("input-wanted");
                announced = true;
            }
            try {
                wait();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new InterruptedIOException("interrupted");
            }
        }
        announced = false;
        byte[] first = pieces.peek();
        int n = Math.min(len, first.length - at);
        System.arraycopy(first, at, b, off, n);
        at += n;
        if (at == first.length) {
            pieces.remove();
            at = 0;
        }
        return n;
    }
}
